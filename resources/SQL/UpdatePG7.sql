-- Level 7: the book counts its movements and the times one was changed in place or
-- removed, as they happen, whoever writes them: a reader that keeps a summary of the
-- movements asks these and the highest key, and reads again only what changed. The
-- counts move in the writer's own transaction, so a reader sees them with the rows
-- they count: a movement whose key was given before another's but committed after it
-- is told by the number, not missed for its key. Writers of movements take turns at
-- the counts, each holding them from its first movement to its commit.
CREATE TABLE IF NOT EXISTS AcMovChanges (
  mKey bigint PRIMARY KEY,
  Movements bigint NOT NULL DEFAULT 0,
  Changed bigint NOT NULL DEFAULT 0
);
INSERT INTO AcMovChanges (mKey, Movements, Changed) SELECT 1, COUNT(*), 0 FROM AcMov
ON CONFLICT (mKey) DO NOTHING;

-- The rows a statement added, counted once for the statement.
CREATE OR REPLACE FUNCTION AcMovAdded() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE AcMovChanges SET Movements = Movements + (SELECT COUNT(*) FROM Added) WHERE mKey = 1;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER AcMovAdded AFTER INSERT ON AcMov
REFERENCING NEW TABLE AS Added FOR EACH STATEMENT EXECUTE FUNCTION AcMovAdded();

CREATE OR REPLACE FUNCTION AcMovRemoved() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE AcMovChanges SET Movements = Movements - 1, Changed = Changed + 1 WHERE mKey = 1;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER AcMovRemoved AFTER DELETE ON AcMov
FOR EACH ROW EXECUTE FUNCTION AcMovRemoved();

-- Only a change of what a ledger shows counts: a movement's key, account, date, amount and texts.
CREATE OR REPLACE FUNCTION AcMovChanged() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE AcMovChanges SET Changed = Changed + 1 WHERE mKey = 1;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER AcMovChanged
AFTER UPDATE OF mKey, AcctID, DtPosted, TrnAmt, TrnType, RefNum, Originator, Payee ON AcMov
FOR EACH ROW EXECUTE FUNCTION AcMovChanged();

-- Emptied at once, it holds no movement and every one it held was removed.
CREATE OR REPLACE FUNCTION AcMovEmptied() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE AcMovChanges SET Movements = 0, Changed = Changed + 1 WHERE mKey = 1;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER AcMovEmptied AFTER TRUNCATE ON AcMov
FOR EACH STATEMENT EXECUTE FUNCTION AcMovEmptied();
