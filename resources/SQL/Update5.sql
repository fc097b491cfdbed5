-- Level 5: nothing changes on SQLite. The look-ups that decide whether an id or a
-- FITID is known name the BINARY collation, which SQLite has built in.
SELECT 1;
