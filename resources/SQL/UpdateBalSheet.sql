-- Every asset, bank and liability account with its balance at the end of the day:
-- the opening balance (none when left empty) plus every movement of that day or before, one stored with a
-- time of day on that day included ('~' sorts after any time written after a date).
SELECT Accounts.acName, Accounts.acctID,
  CASE upper(trim(Accounts.acType)) WHEN 'A' THEN 'Asset' WHEN 'B' THEN 'Bank' ELSE 'Liability' END AS AType,
  ROUND(COALESCE(Accounts.opBal, 0) + (SELECT Total(AcMov.TrnAmt) FROM AcMov
                          WHERE AcMov.AcctID = Accounts.acctID
                            AND lower(AcMov.AcctID COLLATE "BINARY") = lower(Accounts.acctID COLLATE "BINARY")
                            AND AcMov.DtPosted < '[d]~'), 2) AS Bal
FROM Accounts
WHERE upper(trim(Accounts.acType)) IN ('A', 'B', 'L')
ORDER BY AType, Accounts.acctID, Accounts.mKey
