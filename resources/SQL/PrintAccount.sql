-- Every transaction header with a movement on the account [a] dated from the first day [s]
-- to the last day [e], both whole ('~' sorts after any time written after a date), in date
-- order and then key order. Transfers have no header and are not listed.
SELECT Transactions.mKey, Transactions.DtPosted, Transactions.TrnAmount
FROM Transactions
WHERE EXISTS (SELECT 1 FROM AcMov
              WHERE AcMov.TranID = Transactions.mKey AND AcMov.AcctID = '[a]'
                AND AcMov.DtPosted >= '[s]' AND AcMov.DtPosted < '[e]~')
ORDER BY Transactions.DtPosted, Transactions.mKey
