SELECT Total(AcMov.TrnAmt) Amt FROM AcMov WHERE AcMov.AcctID = '[a]' AND AcMov.DtPosted < '[d]'
