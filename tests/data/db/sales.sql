-- Small sales database for the connection tests, built at test time.
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT, credit REAL, photo BLOB);
INSERT INTO customers VALUES (1, 'Ann', 'Riga', 100.5, X'89504E47');
INSERT INTO customers VALUES (2, 'Bob', 'Oslo', NULL, NULL);
INSERT INTO customers VALUES (3, 'Cid', 'Riga', 7, NULL);
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, total REAL, big BIGINT);
INSERT INTO orders VALUES (10, 1, 20.25, 5000000000);
INSERT INTO orders VALUES (11, 1, 5, 1);
INSERT INTO orders VALUES (12, 3, 12.75, -5000000000);
