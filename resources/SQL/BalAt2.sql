SELECT Total(AcMov.TrnAmt) Amt FROM AcMov WHERE AcMov.AcctID = '[a]' AND lower(AcMov.AcctID COLLATE "BINARY") = lower('[a]' COLLATE "BINARY") AND AcMov.DtPosted < '[d]'
