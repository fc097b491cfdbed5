SELECT AcMov.mKey FROM AcMov WHERE AcMov.AcctID = '[a]' ORDER BY AcMov.mKey
