-- The movements added since the book was last read, as "WidestAdded" reads them, for an engine
-- whose dates compare by their bytes: the program tells which count from the year start.
SELECT AcMov.AcctID, AcMov.DtPosted, AcMov.TrnAmt, AcMov.TrnType, AcMov.RefNum, AcMov.Originator, AcMov.Payee
FROM AcMov
WHERE AcMov.mKey > [t] AND AcMov.mKey <= [t]
