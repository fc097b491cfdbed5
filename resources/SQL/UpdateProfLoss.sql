-- Every expense and revenue account with a movement from the first day to the last,
-- both whole ('~' sorts after any time written after a date), expenses first. Amt is
-- the movements with their sign reversed: income positive, costs negative. Grouped
-- by the key of the account alone: the other columns follow from it, and no text is
-- compared per movement.
SELECT Accounts.acName, Accounts.acctID,
  CASE upper(trim(Accounts.acType)) WHEN 'E' THEN 'Expense' ELSE 'Revenue' END AS AType,
  ROUND(-Total(AcMov.TrnAmt), 2) AS Amt
FROM Accounts INNER JOIN AcMov ON (AcMov.AcctID = Accounts.acctID
  AND lower(AcMov.AcctID COLLATE "BINARY") = lower(Accounts.acctID COLLATE "BINARY"))
WHERE upper(trim(Accounts.acType)) IN ('E', 'R')
  AND AcMov.DtPosted >= '[d1]' AND AcMov.DtPosted < '[d2]~'
GROUP BY Accounts.mKey
ORDER BY AType, Accounts.acctID, Accounts.mKey
