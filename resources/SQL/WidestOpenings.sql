-- Every account of the chart, in the order kept, with its type letter as the ledger pages
-- compare it and its opening balance, beside the highest key and the number of the movements:
-- what tells whether the book changed since its movements were read. Both numbers are read
-- from an index's end and its count, next to nothing on a busy book; a book without accounts
-- gives the one row of the book.
SELECT Book.LastMovement, Book.Movements, Accounts.mKey, Accounts.acctID,
       upper(trim(Accounts.acType)) AS acType, Accounts.opBal
FROM (SELECT (SELECT MAX(AcMov.mKey) FROM AcMov) AS LastMovement, (SELECT COUNT(*) FROM AcMov) AS Movements) AS Book
     LEFT JOIN Accounts ON 1 = 1
ORDER BY Accounts.mKey
