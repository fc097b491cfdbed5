-- The movements added since the book was last read: their keys above the highest read then,
-- up to the highest read with the counts of the book now. Read through the key alone.
SELECT AcMov.AcctID, AcMov.DtPosted, AcMov.TrnAmt, AcMov.TrnType, AcMov.RefNum, AcMov.Originator, AcMov.Payee
FROM AcMov
WHERE AcMov.mKey > [t] AND AcMov.mKey <= [t]
