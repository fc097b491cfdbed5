-- Level 11: on a server every statement that writes a parked line notes its writer's
-- transaction ("UpdatePG11"), so that the import page can tell whether anyone else wrote
-- them since it listed them. A book in one file needs nothing of its own: the engine
-- counts the commits other connections make to the file (PRAGMA data_version).
SELECT 1;
