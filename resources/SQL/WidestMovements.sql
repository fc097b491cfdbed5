-- Every movement up to the highest key read with the counts of the book, those of each account
-- in the order of its ledger (by date), whatever the letter case of its id on each: what every
-- ledger of every account can show.
SELECT AcMov.AcctID, AcMov.DtPosted, AcMov.TrnAmt, AcMov.TrnType, AcMov.RefNum, AcMov.Originator, AcMov.Payee
FROM AcMov
WHERE AcMov.mKey <= [t]
ORDER BY AcMov.AcctID, AcMov.DtPosted
