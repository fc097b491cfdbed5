-- Level 11: every statement that writes a parked line (ImpTrans) notes its writer's
-- transaction, so that the import page can tell, after "Process Known", whether anyone
-- else wrote the parked lines since it listed them, and read them again only then.
--
-- Each server session has a row of its own, keyed by its process id, holding the last
-- transaction of that session that wrote a parked line. A session runs one transaction
-- at a time and writes only its own row, so no writer waits for another; and it writes
-- it once a transaction: the session names that transaction in a setting that lasts
-- until the transaction ends (rolled back with it, as the row is), so that a long run of
-- statements in one transaction steps over one version of the row, not one a statement.
--
-- The row moves in the writer's transaction: it is seen exactly when the lines written
-- are. A reader takes the server's snapshot before it reads the lines; any transaction
-- of another session whose lines the reader may not have seen is one that snapshot does
-- not see, and so is every later transaction of that session, whose id the row may hold
-- by then: a later look that finds a row of another session not in the snapshot finds
-- every such writer committed before it looked.
CREATE TABLE ImpTransWriters (
  Backend integer PRIMARY KEY,
  Xact xid8 NOT NULL
);

-- The test is made in the function: a condition on the trigger would be made ready anew
-- for every statement, and cost each statement more than the call does.
CREATE FUNCTION ImpTransWritten() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF current_setting('kelvora.imptrans_written', true) IS DISTINCT FROM pg_current_xact_id()::text THEN
    INSERT INTO ImpTransWriters (Backend, Xact) VALUES (pg_backend_pid(), pg_current_xact_id())
    ON CONFLICT (Backend) DO UPDATE SET Xact = EXCLUDED.Xact;
    PERFORM set_config('kelvora.imptrans_written', pg_current_xact_id()::text, true);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER ImpTransWritten AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON ImpTrans
FOR EACH STATEMENT EXECUTE FUNCTION ImpTransWritten();
