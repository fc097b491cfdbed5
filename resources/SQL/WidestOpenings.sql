-- Every account of the chart, in the order kept, with its type letter as the ledger pages
-- compare it and its opening balance, beside what tells whether the movements changed since
-- they were read: their highest key, and their number and the times one of them was changed
-- in place or removed, which the book counts as they happen (AcMovCounts), and how many of the
-- counts' records a fold would fold now. Each is read from the end of an index or from a few
-- rows, next to nothing on a busy book. A book without accounts gives the one row of the book;
-- a book that lost its counts gives none.
SELECT Book.LastMovement, Book.Movements, Book.Changed, Book.Foldable, Accounts.mKey, Accounts.acctID,
       upper(trim(Accounts.acType)) AS acType, Accounts.opBal
FROM (SELECT (SELECT MAX(AcMov.mKey) FROM AcMov) AS LastMovement,
             CAST(AcMovCounts.Movements AS bigint) AS Movements,
             CAST(AcMovCounts.Changed AS bigint) AS Changed,
             CAST(AcMovCounts.Foldable AS bigint) AS Foldable
      FROM AcMovCounts) AS Book
     LEFT JOIN Accounts ON 1 = 1
ORDER BY Accounts.mKey
