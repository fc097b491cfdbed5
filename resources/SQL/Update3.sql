-- Level 3: the views of the ledger pages and of every movement.
CREATE VIEW IF NOT EXISTS AllMovements AS
  SELECT AcMov.AcctID AS AcctID, AcMov.Originator AS Originator, AcMov.JSONRef AS JSONRef,
         AcMov.TrnType AS TrnType, AcMov.DtPosted AS DtPosted, AcMov.RefNum AS RefNum,
         AcMov.Payee AS Payee, AcMov.TrnAmt AS TrnAmt
  FROM AcMov
  ORDER BY AcMov.DtPosted, AcMov.mKey;

CREATE VIEW IF NOT EXISTS AllAssetAccounts AS
  SELECT Accounts.acctID AS acctID, Accounts.acName AS acName,
         CASE upper(trim(Accounts.acType)) WHEN 'A' THEN 'Asset' WHEN 'L' THEN 'Liability' ELSE 'Bank' END AS ActType
  FROM Accounts
  WHERE upper(trim(Accounts.acType)) IN ('A', 'L', 'B')
  ORDER BY Accounts.acName;

CREATE VIEW IF NOT EXISTS AllExpenseAccounts AS
  SELECT Accounts.acctID AS acctID, Accounts.acName AS acName,
         CASE upper(trim(Accounts.acType)) WHEN 'E' THEN 'Expense' ELSE 'Revenue' END AS ActType
  FROM Accounts
  WHERE upper(trim(Accounts.acType)) IN ('E', 'R')
  ORDER BY Accounts.acName;
