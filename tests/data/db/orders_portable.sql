-- Orders in column types that every engine reads alike, for comparing engines.
CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(20), city VARCHAR(20));
INSERT INTO customers VALUES (1, 'Ann', 'Riga');
INSERT INTO customers VALUES (2, 'Bob', 'Oslo');
INSERT INTO customers VALUES (3, 'Cid', 'Riga');
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, total NUMERIC(12,2), placed DATE);
INSERT INTO orders VALUES (10, 1, 20.25, '2024-01-05');
INSERT INTO orders VALUES (11, 1, 5, '2024-02-10');
INSERT INTO orders VALUES (12, 3, 12.75, NULL);
INSERT INTO orders VALUES (13, 2, 99, '2024-03-01');
