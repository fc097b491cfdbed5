-- Level 2: the financial years, rebuilt at every start.
CREATE TABLE IF NOT EXISTS PLYears (
  fdate text COLLATE "C" DEFAULT '',
  tdate text COLLATE "C" DEFAULT '',
  txt citext DEFAULT ''
);
