-- The movements added since the book was last read: their keys above the highest read then,
-- up to the highest read with the counts of the book now. Read through the key alone. Beside
-- each, whether it counts in the profit and loss from the year start, compared as the sums of
-- the balances compare it ("KeptBalances"), so that what is added to them is what they would sum.
SELECT AcMov.AcctID, AcMov.DtPosted, AcMov.TrnAmt, AcMov.TrnType, AcMov.RefNum, AcMov.Originator, AcMov.Payee,
       CASE WHEN AcMov.DtPosted >= '[d]' THEN 1 ELSE 0 END AS SinceYearStart
FROM AcMov
WHERE AcMov.mKey > [t] AND AcMov.mKey <= [t]
