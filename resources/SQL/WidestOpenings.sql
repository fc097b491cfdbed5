-- Every account of the chart, in the order kept, with its type letter as the ledger pages
-- compare it and its opening balance, beside the highest key and the number of the movements:
-- what tells whether the movements changed since they were read. The count catches what
-- the highest key alone would miss: on a server, a posting whose key was given before another's
-- may be committed after it. SQLite reads both from an index's end and its pages, next to
-- nothing on a busy book; PostgreSQL scans the movements for the count, a part of what reading
-- them costs. A book without accounts gives the one row of the book.
SELECT Book.LastMovement, Book.Movements, Accounts.mKey, Accounts.acctID,
       upper(trim(Accounts.acType)) AS acType, Accounts.opBal
FROM (SELECT (SELECT MAX(AcMov.mKey) FROM AcMov) AS LastMovement, (SELECT COUNT(*) FROM AcMov) AS Movements) AS Book
     LEFT JOIN Accounts ON 1 = 1
ORDER BY Accounts.mKey
