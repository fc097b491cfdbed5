-- Level 8: on a server the counts of movements became records that writers only add to
-- ("UpdatePG8"). A book in one file keeps its one row of counts, updated by the writer of each
-- movement in its own transaction: a writer holds the whole file while it writes, so the row
-- makes no other writer wait, and an update of it costs the same however many came before it.
-- The row's columns lose their NOT NULL: a trigger that writes into a column that may refuse a
-- value may fail halfway through the statement that set it off, and the engine then keeps a
-- journal of every statement that adds a movement, which cost a posting far more than the
-- count itself. No value is ever null: each write adds to numbers that begin at 0.
DROP TRIGGER IF EXISTS AcMovAdded;
DROP TRIGGER IF EXISTS AcMovRemoved;
DROP TRIGGER IF EXISTS AcMovChanged;

CREATE TABLE AcMovCounted (
  mKey INTEGER PRIMARY KEY,
  Movements INTEGER DEFAULT 0,
  Changed INTEGER DEFAULT 0
);
INSERT INTO AcMovCounted (mKey, Movements, Changed) SELECT mKey, Movements, Changed FROM AcMovChanges;
DROP TABLE AcMovChanges;
ALTER TABLE AcMovCounted RENAME TO AcMovChanges;

CREATE TRIGGER AcMovAdded AFTER INSERT ON AcMov
BEGIN
  UPDATE AcMovChanges SET Movements = Movements + 1 WHERE mKey = 1;
END;

CREATE TRIGGER AcMovRemoved AFTER DELETE ON AcMov
BEGIN
  UPDATE AcMovChanges SET Movements = Movements - 1, Changed = Changed + 1 WHERE mKey = 1;
END;

-- Only a change of what a ledger shows counts: a movement's key, account, date, amount and texts.
CREATE TRIGGER AcMovChanged
AFTER UPDATE OF mKey, AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee ON AcMov
BEGIN
  UPDATE AcMovChanges SET Changed = Changed + 1 WHERE mKey = 1;
END;
