-- Level 2: the financial years, rebuilt at every start.
CREATE TABLE IF NOT EXISTS PLYears (
  fdate TEXT DEFAULT '',
  tdate TEXT DEFAULT '',
  txt TEXT COLLATE NOCASE DEFAULT ''
);
