-- Level 7: the book counts its movements and the times one was changed in place or
-- removed, as they happen, whoever writes them: a reader that keeps a summary of the
-- movements asks these and the highest key, and reads again only what changed. The
-- counts move in the writer's own transaction.
CREATE TABLE IF NOT EXISTS AcMovChanges (
  mKey INTEGER PRIMARY KEY,
  Movements INTEGER NOT NULL DEFAULT 0,
  Changed INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO AcMovChanges (mKey, Movements, Changed) SELECT 1, COUNT(*), 0 FROM AcMov;

CREATE TRIGGER IF NOT EXISTS AcMovAdded AFTER INSERT ON AcMov
BEGIN
  UPDATE AcMovChanges SET Movements = Movements + 1 WHERE mKey = 1;
END;

CREATE TRIGGER IF NOT EXISTS AcMovRemoved AFTER DELETE ON AcMov
BEGIN
  UPDATE AcMovChanges SET Movements = Movements - 1, Changed = Changed + 1 WHERE mKey = 1;
END;

-- Only a change of what a ledger shows counts: a movement's key, account, date, amount and texts.
CREATE TRIGGER IF NOT EXISTS AcMovChanged
AFTER UPDATE OF mKey, AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee ON AcMov
BEGIN
  UPDATE AcMovChanges SET Changed = Changed + 1 WHERE mKey = 1;
END;
