-- Tables of tax_sb.db. The program creates no table; this script builds the shipped file.

-- One row per enterprise the client has seen.
CREATE TABLE dj_qyxx (
  qyid INTEGER PRIMARY KEY,
  nsrsbh TEXT,
  nsrmc TEXT,
  shxydm TEXT,
  djxh TEXT,
  nsrdzdah TEXT,
  sbmm TEXT,
  kjzd TEXT,
  yjddm TEXT,
  zzslx TEXT,
  sdslx TEXT,
  swjgdm TEXT,
  jydz TEXT,
  ssdqdm TEXT,
  donow INTEGER,
  lastlogin TEXT
);

-- Every enterprise id ever given out, so that ids are never reused.
CREATE TABLE qyHistory (
  qyid INTEGER PRIMARY KEY,
  nsrsbh TEXT
);
