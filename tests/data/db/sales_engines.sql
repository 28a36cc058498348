-- Sales in column types that SQLite, PostgreSQL and Firebird all have, with
-- NULLs in every kind of column, for running one report on each engine.
CREATE TABLE customers (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), city VARCHAR(20));
INSERT INTO customers VALUES (1, 'Ann', 'Riga');
INSERT INTO customers VALUES (2, 'Bob', 'Oslo');
INSERT INTO customers VALUES (3, 'Zoë', 'Riga');
CREATE TABLE sales (id INTEGER NOT NULL PRIMARY KEY, customer INTEGER, amount NUMERIC(12,2),
  quantity INTEGER, sold DATE, note VARCHAR(30), paid BOOLEAN);
INSERT INTO sales VALUES (101, 1, 20.25, 3, '2024-01-05', 'first', TRUE);
INSERT INTO sales VALUES (102, 1, 5, 1, '2024-02-10', NULL, FALSE);
INSERT INTO sales VALUES (103, 3, 12.75, NULL, NULL, 'no date', TRUE);
INSERT INTO sales VALUES (104, 2, NULL, 2, '2024-03-01', 'open', FALSE);
INSERT INTO sales VALUES (105, 3, -7.5, 1, '2024-12-31', 'refund', FALSE);
