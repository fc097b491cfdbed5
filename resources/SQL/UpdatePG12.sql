-- Level 12: the book's triggers serve every writer, not only the program's own sessions.
--
-- The functions behind the triggers of the movements and of the parked lines run with the
-- rights of the book's owner and the book's own schema as their search path: a writer granted
-- the movements or the parked lines alone may write them, and one whose search path is empty (a
-- data-only pg_dump file restored by psql) or names other schemas first meets the book's tables
-- there. What they call (the counts as read, and the horizon of a fold) reads the book's schema
-- too, whoever calls it.
--
-- The writers' note of the parked lines no longer keeps one row per process id: a session that
-- wrote a parked line and prepared its transaction kept its row locked until the prepared one
-- ended, and its next write of a parked line, or that of a later session of the same process id,
-- waited for it. Now a writer takes a row of its process id that nobody holds, its own session's
-- first, without waiting (SKIP LOCKED), or adds one when every such row is held: a process id
-- has one row more than it has transactions prepared at once, and the rows stay bounded.
--
-- Each row names the session that wrote it last (the first transaction of that session that
-- wrote a parked line: no two sessions share it). A reader passes over its own session's rows,
-- not its process id's: a transaction prepared by an earlier session of the same id is another
-- session's, and is told once committed. A session that takes a row another session wrote
-- keeps the transaction that row held (Replaced), so that the later writes it notes there hide
-- nothing from its own reads: a reader that has not seen that transaction is told.

-- No writer of the parked lines is between its statement and its note while the note changes:
-- a statement under way would go on with the note as it was.
LOCK TABLE ImpTrans IN SHARE ROW EXCLUSIVE MODE;

ALTER TABLE ImpTransWriters
  DROP CONSTRAINT IF EXISTS imptranswriters_pkey,
  ADD COLUMN IF NOT EXISTS Session xid8,
  ADD COLUMN IF NOT EXISTS Replaced xid8;
CREATE INDEX IF NOT EXISTS ImpTransWritersByBackend ON ImpTransWriters (Backend);

-- As at level 11, the note is written once a transaction: later statements of the transaction
-- only compare a setting. The session is named in a setting of the session's, kept with the
-- transaction that first wrote it (a rolled back one takes it back, with its row).
CREATE OR REPLACE FUNCTION ImpTransWritten() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  ThisSession xid8;
BEGIN
  IF current_setting('kelvora.imptrans_written', true) IS DISTINCT FROM pg_current_xact_id()::text THEN
    ThisSession := NULLIF(current_setting('kelvora.imptrans_session', true), '')::xid8;
    IF ThisSession IS NULL THEN
      ThisSession := pg_current_xact_id();
      PERFORM set_config('kelvora.imptrans_session', ThisSession::text, false);
    END IF;
    UPDATE ImpTransWriters AS Writer
    SET Xact = pg_current_xact_id(), Session = ThisSession,
        Replaced = CASE WHEN Writer.Session = ThisSession THEN Writer.Replaced ELSE Writer.Xact END
    WHERE Writer.ctid = (
      SELECT Free.ctid FROM ImpTransWriters AS Free
      WHERE Free.Backend = pg_backend_pid()
      ORDER BY (Free.Session = ThisSession) IS TRUE DESC
      LIMIT 1 FOR UPDATE SKIP LOCKED);
    IF NOT FOUND THEN
      INSERT INTO ImpTransWriters (Backend, Session, Xact) VALUES (pg_backend_pid(), ThisSession, pg_current_xact_id());
    END IF;
    PERFORM set_config('kelvora.imptrans_written', pg_current_xact_id()::text, true);
  END IF;
  RETURN NULL;
END
$$;

-- The schema is the one the book's tables are in, known only as the script runs.
DO $$
DECLARE
  Space text := (SELECT Tables.relnamespace::regnamespace::text FROM pg_class AS Tables WHERE Tables.oid = 'ImpTrans'::regclass);
  Name text;
BEGIN
  FOREACH Name IN ARRAY ARRAY['ImpTransWritten', 'AcMovAdded', 'AcMovRemoved', 'AcMovChanged', 'AcMovEmptied'] LOOP
    EXECUTE format('ALTER FUNCTION %s.%I() SECURITY DEFINER SET search_path = %s, pg_temp', Space, lower(Name), Space);
  END LOOP;
  FOREACH Name IN ARRAY ARRAY['AcMovCounted', 'AcMovHorizon', 'AcMovFold'] LOOP
    EXECUTE format('ALTER FUNCTION %s.%I() SET search_path = %s, pg_temp', Space, lower(Name), Space);
  END LOOP;
END
$$;
