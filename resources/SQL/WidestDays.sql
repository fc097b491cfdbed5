-- Every account's movements a day at a time, in the order of its ledger, read through the
-- index by account and date: the lowest and highest movement of the day and the sums of its
-- debits and of its credits, which bound every balance shown that day, whatever the order of
-- its movements.
SELECT AcMov.AcctID, AcMov.DtPosted, MIN(AcMov.TrnAmt) AS Lowest, MAX(AcMov.TrnAmt) AS Highest,
       TOTAL(CASE WHEN AcMov.TrnAmt < 0 THEN AcMov.TrnAmt END) AS Debits,
       TOTAL(CASE WHEN AcMov.TrnAmt > 0 THEN AcMov.TrnAmt END) AS Credits
FROM AcMov
GROUP BY AcMov.AcctID, AcMov.DtPosted
ORDER BY AcMov.AcctID, AcMov.DtPosted
