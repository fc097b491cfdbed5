SELECT
 plyears.txt, 
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID AND lower(Accounts.acctID COLLATE "BINARY") = lower(AcMov.AcctID COLLATE "BINARY"))
   WHERE Accounts.acType = 'E' AND AcMov.DtPosted >= plyears.fdate AND AcMov.DtPosted < plyears.tdate || '~') Expenses,
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID AND lower(Accounts.acctID COLLATE "BINARY") = lower(AcMov.AcctID COLLATE "BINARY"))
   WHERE Accounts.acType = 'R' AND AcMov.DtPosted >= plyears.fdate AND AcMov.DtPosted < plyears.tdate || '~') Revenue,
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID AND lower(Accounts.acctID COLLATE "BINARY") = lower(AcMov.AcctID COLLATE "BINARY"))
   WHERE (Accounts.acType = 'R'  OR Accounts.acType = 'E') AND AcMov.DtPosted >= plyears.fdate AND AcMov.DtPosted < plyears.tdate || '~') ProfitLoss
FROM
 plyears
ORDER BY plyears.fdate