-- Every transaction header with a movement on the account dated from the first day to
-- the last day of the month, both whole (a date stored with a time of day counts by its
-- day), in date order and then key order. Transfers have no header and are not listed.
SELECT Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount
FROM Transactions
WHERE EXISTS (SELECT 1 FROM AcMov
              WHERE AcMov.TranID = Transactions.mKey AND AcMov.AcctID = '[a]'
                AND substr(AcMov.DtPosted, 1, 10) BETWEEN '[s]' AND '[e]')
ORDER BY substr(Transactions.DtPosted, 1, 10), Transactions.mKey
