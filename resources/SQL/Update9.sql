-- Level 9: the counts are read through the view AcMovCounts, as on a server ("UpdatePG9"),
-- where they are summed from the records of many writers. A book in one file keeps its one row,
-- which no fold ever needs to fold.
CREATE VIEW IF NOT EXISTS AcMovCounts AS
SELECT Movements, Changed, 0 AS Foldable FROM AcMovChanges WHERE mKey = 1;

-- A change counts only where what a ledger shows differs, compared as written (a change of
-- letter case shows): an update that sets the values a movement holds already, as an insert
-- whose key was taken does with ON CONFLICT DO UPDATE, changes nothing a reader kept.
DROP TRIGGER IF EXISTS AcMovChanged;
CREATE TRIGGER AcMovChanged
AFTER UPDATE OF mKey, AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee ON AcMov
WHEN OLD.mKey IS NOT NEW.mKey
  OR OLD.AcctID IS NOT NEW.AcctID COLLATE BINARY
  OR OLD.DtPosted IS NOT NEW.DtPosted COLLATE BINARY
  OR OLD.TrnAmt IS NOT NEW.TrnAmt
  OR OLD.TrnType IS NOT NEW.TrnType COLLATE BINARY
  OR OLD.RefNum IS NOT NEW.RefNum COLLATE BINARY
  OR OLD.Originator IS NOT NEW.Originator COLLATE BINARY
  OR OLD.Payee IS NOT NEW.Payee COLLATE BINARY
BEGIN
  UPDATE AcMovChanges SET Changed = Changed + 1 WHERE mKey = 1;
END;

-- The import page lists every parked line by payee, account, date and key: read in this index's
-- order (which also holds the amount the page measures), the list comes a line at a time from
-- the index alone, where a sort would first hold every line in memory. The key is named before
-- the amount: lines of one payee, account and day (a statement of no payees) are in order too.
CREATE INDEX IF NOT EXISTS ImpTransListed ON ImpTrans (Payee, AcctID, DtPosted, mKey, TrnAmt);
