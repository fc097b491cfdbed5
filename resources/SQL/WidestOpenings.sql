-- Every account of the chart, in the order kept, with its type letter as the ledger pages
-- compare it and its opening balance, beside what tells whether the movements changed since
-- they were read: their highest key, and their number and the times one of them was changed
-- in place or removed, which the book counts as they happen, summed over the records the
-- counts are kept in, and how many records that is. Each is read from the end of an index or
-- from a few rows, next to nothing on a busy book. A book without accounts gives the one row
-- of the book; a book that lost its counts gives none.
SELECT Book.LastMovement, Book.Movements, Book.Changed, Book.Records, Accounts.mKey, Accounts.acctID,
       upper(trim(Accounts.acType)) AS acType, Accounts.opBal
FROM (SELECT (SELECT MAX(AcMov.mKey) FROM AcMov) AS LastMovement,
             CAST(SUM(AcMovChanges.Movements) AS bigint) AS Movements,
             CAST(SUM(AcMovChanges.Changed) AS bigint) AS Changed,
             COUNT(*) AS Records
      FROM AcMovChanges) AS Book
     LEFT JOIN Accounts ON 1 = 1
WHERE Book.Records > 0
ORDER BY Accounts.mKey
