-- The sample sales database: customers and their orders of 2024. scripts/run
-- builds examples/sales.sqlite from it with the sqlite3 tool.
CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name VARCHAR(40) NOT NULL,
  city VARCHAR(30) NOT NULL
);
INSERT INTO customers VALUES (1, 'Baltic Books', 'Riga');
INSERT INTO customers VALUES (2, 'Nordlys Café', 'Oslo');
INSERT INTO customers VALUES (3, 'Daugava Print', 'Riga');
INSERT INTO customers VALUES (4, 'Fjord Supplies', 'Oslo');

-- An order without a payment date is still open.
CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer INTEGER NOT NULL REFERENCES customers (id),
  ordered DATE NOT NULL,
  amount NUMERIC(12, 2) NOT NULL,
  paid DATE
);
INSERT INTO orders VALUES (1001, 1, '2024-01-15', 1250.40, '2024-02-01');
INSERT INTO orders VALUES (1002, 2, '2024-02-03', 980.00, '2024-02-20');
INSERT INTO orders VALUES (1003, 3, '2024-02-28', 430.75, NULL);
INSERT INTO orders VALUES (1004, 1, '2024-03-12', 1610.20, '2024-03-30');
INSERT INTO orders VALUES (1005, 4, '2024-04-05', 725.00, '2024-04-18');
INSERT INTO orders VALUES (1006, 2, '2024-05-19', 2140.10, NULL);
INSERT INTO orders VALUES (1007, 3, '2024-06-07', 315.60, '2024-06-21');
INSERT INTO orders VALUES (1008, 4, '2024-06-30', 1890.00, '2024-07-15');
