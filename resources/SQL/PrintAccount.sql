-- Every transaction header with a movement on the account dated from the first day to
-- the last day of the month, both whole ('~' sorts after any time of day written after
-- a date), in date order and then key order. Transfers have no header and are not listed.
-- The movements of the account in the month are found first, through the index by account
-- and date, and only their headers are read.
SELECT Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount
FROM Transactions
WHERE Transactions.mKey IN (SELECT AcMov.TranID FROM AcMov
              WHERE AcMov.AcctID = '[a]'
                AND lower(AcMov.AcctID COLLATE "BINARY") = lower('[a]' COLLATE "BINARY")
                AND AcMov.DtPosted >= '[s]' AND AcMov.DtPosted < '[e]~')
ORDER BY substr(Transactions.DtPosted, 1, 10), Transactions.mKey
