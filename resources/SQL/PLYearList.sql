SELECT
 plyears.txt, 
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID)
   WHERE Accounts.acType = 'E' AND AcMov.DtPosted BETWEEN plyears.fdate  AND plyears.tdate) Expenses,
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID)
   WHERE Accounts.acType = 'R' AND AcMov.DtPosted BETWEEN plyears.fdate  AND plyears.tdate) Revenue,
 (SELECT Total(-AcMov.TrnAmt) FROM AcMov INNER JOIN Accounts ON (Accounts.acctID=AcMov.AcctID)
   WHERE (Accounts.acType = 'R'  OR Accounts.acType = 'E') AND AcMov.DtPosted BETWEEN plyears.fdate  AND plyears.tdate) ProfitLoss
FROM
 plyears
ORDER BY plyears.fdate