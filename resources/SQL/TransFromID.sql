SELECT AcMov.mKey FROM AcMov WHERE AcMov.AcctID = '[a]' AND lower(AcMov.AcctID COLLATE "BINARY") = lower('[a]' COLLATE "BINARY") ORDER BY AcMov.mKey
