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

-- Lookups of the login by registration number and by credit code.
CREATE INDEX dj_qyxx_djxh ON dj_qyxx (djxh);
CREATE INDEX dj_qyxx_shxydm ON dj_qyxx (shxydm);

-- Conventions of the tables below: codes and names are text; dates are 'yyyy-mm-dd' text,
-- because the queries compare them as text with quoted literals and with
-- datetime('now', 'localtime'); amounts and rates have numeric affinity; the flags XYBZ and
-- YXBZ are never NULL (a NULL flag hides a row from every list). Code tables are stored
-- in the order of their key (WITHOUT ROWID): that is how they are looked up.

-- Stamp-duty ledger: one row per taxable document. Dates are stored without a time part
-- (the management query's upper bound is a plain date); sbrq stays NULL until filed.
CREATE TABLE SB_CXS_YHSLFSYXX (
  uuid TEXT NOT NULL PRIMARY KEY,
  nsrdzdah TEXT NOT NULL,
  nsrsbh TEXT,
  tbrq TEXT,
  czlx TEXT,
  ynspzbh TEXT,
  yspzmc TEXT,
  zspm_dm TEXT,
  zszm_dm TEXT,
  ynspzsllsrq TEXT,
  jsjehjs NUMERIC,
  sjjsrq TEXT,
  sjjsje NUMERIC,
  dfslrmc TEXT,
  dfslrnsrsbh TEXT,
  dfslrsjje NUMERIC,
  ssjmxz_dm TEXT,
  jmse NUMERIC,
  sbrq TEXT,
  sssq_q TEXT,
  sssq_z TEXT
);
CREATE INDEX SB_CXS_YHSLFSYXX_nsrdzdah ON SB_CXS_YHSLFSYXX (nsrdzdah, ynspzsllsrq);
CREATE INDEX SB_CXS_YHSLFSYXX_nsrsbh ON SB_CXS_YHSLFSYXX (nsrsbh);

-- Workbook configuration: one row maps a workbook cell to a field of the bureau's request.
-- Rows of one filing item are read in the order XH+0, length of LC, LC; no key of its own.
CREATE TABLE DM_SB_WJDRPZ_PFS (
  SBXMDM TEXT NOT NULL,
  SBBDDM TEXT,
  SHEET TEXT,
  XH INTEGER,
  LC TEXT,
  DYZB TEXT,
  QZGZ TEXT,
  SJGS TEXT,
  HC TEXT,
  XSW TEXT,
  BTJY TEXT,
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
);
CREATE INDEX DM_SB_WJDRPZ_PFS_xm ON DM_SB_WJDRPZ_PFS (SBXMDM, SBBDDM);

-- Tax authorities. SJSWJG_DM is the superior; the one provincial row hangs below the national
-- root '00000000000', whose own superior is NULL. Chains are walked by recursive queries, so
-- the parent links must never form a cycle.
CREATE TABLE DM_GY_SWJG (
  SWJG_DM TEXT NOT NULL PRIMARY KEY,
  SWJGMC TEXT NOT NULL,
  SJSWJG_DM TEXT,
  JGJC_DM TEXT NOT NULL,
  SWJGBZ TEXT NOT NULL DEFAULT '0',
  GHBZ TEXT NOT NULL DEFAULT 'N' CHECK (GHBZ IN ('Y', 'N')),
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_SWJG_sj ON DM_GY_SWJG (SJSWJG_DM);

-- Administrative divisions; the province's superior is NULL so that it sorts first.
CREATE TABLE DM_GY_XZQH (
  XZQHSZ_DM TEXT NOT NULL PRIMARY KEY,
  XZQHMC TEXT NOT NULL,
  SJXZQHSZ_DM TEXT,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_XZQH_sj ON DM_GY_XZQH (SJXZQHSZ_DM, XZQHSZ_DM);

-- Streets and townships of a division.
CREATE TABLE DM_GY_JDXZ (
  JDXZ_DM TEXT NOT NULL PRIMARY KEY,
  JDXZMC TEXT NOT NULL,
  XZQHSZ_DM TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_JDXZ_xzqh ON DM_GY_JDXZ (XZQHSZ_DM);

-- Tax items (征收项目).
CREATE TABLE DM_GY_ZSXM (
  ZSXM_DM TEXT NOT NULL PRIMARY KEY,
  ZSXMMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Units of measure. No ZSXM_DM column here: the items-with-units list names ZSXM_DM
-- unqualified in a join with this table.
CREATE TABLE DM_GY_JLDW (
  JLDW_DM TEXT NOT NULL PRIMARY KEY,
  JLDWMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Tax sub-items (征收品目). SJZSPM_DM groups the environmental water pollutants by kind.
CREATE TABLE DM_GY_ZSPM (
  ZSPM_DM TEXT NOT NULL PRIMARY KEY,
  ZSPMMC TEXT NOT NULL,
  ZSXM_DM TEXT NOT NULL,
  JLDW_DM TEXT,
  SL_1 NUMERIC,
  ZSL NUMERIC,
  SJZSPM_DM TEXT,
  YXQQ TEXT NOT NULL DEFAULT '1900-01-01',
  YXQZ TEXT NOT NULL DEFAULT '2099-12-31',
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_ZSPM_zsxm ON DM_GY_ZSPM (ZSXM_DM, ZSPM_DM);
CREATE INDEX DM_GY_ZSPM_sj ON DM_GY_ZSPM (SJZSPM_DM);

-- Sub-item details (征收子目), each defined by a tax authority; an enterprise sees those of
-- its authority and all superiors.
CREATE TABLE DM_GY_ZSZM (
  ZSZM_DM TEXT NOT NULL PRIMARY KEY,
  ZSZMMC TEXT NOT NULL,
  ZSPM_DM TEXT NOT NULL,
  SWJG_DM TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_ZSZM_zspm ON DM_GY_ZSZM (ZSPM_DM);
CREATE INDEX DM_GY_ZSZM_swjg ON DM_GY_ZSZM (SWJG_DM);

-- Unit tax or rate per sub-item and authority. A later XGRQ for the same pair is a revision
-- that hides the earlier row, whatever the later row's flags and validity.
CREATE TABLE CS_GY_GLB_ZSPM (
  ZSPM_DM TEXT NOT NULL,
  SWJG_DM TEXT NOT NULL,
  SL_1 NUMERIC,
  ZSL NUMERIC,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  XGRQ TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N')),
  PRIMARY KEY (ZSPM_DM, SWJG_DM, XGRQ)
) WITHOUT ROWID;

-- Unit tax or rate per sub-item detail and authority.
CREATE TABLE CS_GY_GLB_ZSZM (
  ZSPM_DM TEXT NOT NULL,
  ZSZM_DM TEXT NOT NULL,
  SWJG_DM TEXT NOT NULL,
  SL NUMERIC,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N')),
  PRIMARY KEY (ZSPM_DM, ZSZM_DM, SWJG_DM, YXQQ)
) WITHOUT ROWID;

-- Land grades.
CREATE TABLE DM_DJ_TDDJ (
  TDDJ_DM TEXT NOT NULL PRIMARY KEY,
  TDDJMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Land-use tax per square metre by division, grade and street. A NULL street means the
-- whole division (the grade list asks for JDXZ_DM IS NULL), so the street cannot be part of
-- a key.
CREATE TABLE CS_DJ_TDDWSESZB (
  XZQHSZ_DM TEXT NOT NULL,
  TDDJ_DM TEXT NOT NULL,
  DWSE NUMERIC NOT NULL,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  JDXZ_DM TEXT,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
);
CREATE INDEX CS_DJ_TDDWSESZB_xzqh ON CS_DJ_TDDWSESZB (XZQHSZ_DM, TDDJ_DM, JDXZ_DM);

-- Relief natures (减免性质).
CREATE TABLE DM_GY_SSJMXZ (
  SSJMXZ_DM TEXT NOT NULL PRIMARY KEY,
  SSJMXZMC TEXT NOT NULL,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Tax matters (税务事项).
CREATE TABLE DM_GY_SWSX (
  SWSX_DM TEXT NOT NULL PRIMARY KEY,
  SWSXMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Relief ↔ tax matter ↔ tax item.
CREATE TABLE CS_YH_SWSXJMXZDZB (
  SSJMXZ_DM TEXT NOT NULL,
  SWSX_DM TEXT NOT NULL,
  ZSXM_DM TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N')),
  PRIMARY KEY (SSJMXZ_DM, SWSX_DM, ZSXM_DM)
) WITHOUT ROWID;
CREATE INDEX CS_YH_SWSXJMXZDZB_zsxm ON CS_YH_SWSXJMXZDZB (ZSXM_DM);

-- Relief ↔ relief kind (减免种类).
CREATE TABLE cs_gy_ssjmxzyjmzlxdzb (
  ZSXM_DM TEXT NOT NULL,
  SSJMXZ_DM TEXT NOT NULL,
  JMZLX_DM TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N')),
  PRIMARY KEY (ZSXM_DM, SSJMXZ_DM, JMZLX_DM)
) WITHOUT ROWID;

-- Relief share, amount and rate. Every row of a relief gives one more entry in the relief
-- lists, so a relief has at most one row here.
CREATE TABLE Cs_Gy_Ssjmxzjmfdedslgx (
  SSJMXZ_DM TEXT NOT NULL PRIMARY KEY,
  JMFD NUMERIC,
  JMED NUMERIC,
  JMSL NUMERIC,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Local vehicle-tax reliefs, each granted by an authority for everyone below it.
CREATE TABLE CS_SB_CCSDFJMPZB (
  SSJMXZ_DM TEXT NOT NULL,
  SWJG_DM TEXT NOT NULL,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  JZBL NUMERIC,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N')),
  PRIMARY KEY (SSJMXZ_DM, SWJG_DM, YXQQ)
) WITHOUT ROWID;
CREATE INDEX CS_SB_CCSDFJMPZB_swjg ON CS_SB_CCSDFJMPZB (SWJG_DM);

-- Environmental tax: pollution equivalents (SFCYCSBZ 'N') and the characteristic values of
-- sampling estimates (SFCYCSBZ 'Y'). ZSZM_DM is NULL for a pollutant without sub-item
-- details, so it cannot be part of a key.
CREATE TABLE CS_SB_HBSWRDLZTZZPZ (
  ZSPM_DM TEXT NOT NULL,
  ZSZM_DM TEXT,
  WRDLZ NUMERIC,
  TZCWXS NUMERIC,
  TZZJSF TEXT,
  SFCZXJ TEXT NOT NULL DEFAULT 'N' CHECK (SFCZXJ IN ('Y', 'N')),
  TZZBZ_1 TEXT NOT NULL DEFAULT 'N' CHECK (TZZBZ_1 IN ('Y', 'N')),
  JSJSDWMC TEXT,
  SFCYCSBZ TEXT NOT NULL DEFAULT 'N' CHECK (SFCYCSBZ IN ('Y', 'N')),
  JLDW_DM TEXT,
  SWJG_DM TEXT NOT NULL,
  YXQQ TEXT NOT NULL,
  YXQZ TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
);
CREATE INDEX CS_SB_HBSWRDLZTZZPZ_zspm ON CS_SB_HBSWRDLZTZZPZ (ZSPM_DM, ZSZM_DM);

-- Identity document types.
CREATE TABLE DM_GY_SFZJLX (
  SFZJLX_DM TEXT NOT NULL PRIMARY KEY,
  SFZJLXMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Countries and regions (numeric ISO 3166 codes).
CREATE TABLE DM_GY_GJHDQ (
  GJHDQSZ_DM TEXT NOT NULL PRIMARY KEY,
  GJHDQMC TEXT NOT NULL,
  GJHDQYWMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Currencies (numeric ISO 4217 codes).
CREATE TABLE DM_GY_HB (
  HBSZ_DM TEXT NOT NULL PRIMARY KEY,
  HBMC TEXT NOT NULL,
  HBYWMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;

-- Industries (GB/T 4754-2017): letter sections without a superior, then divisions, groups
-- and classes whose codes extend their superior's.
CREATE TABLE DM_GY_HY (
  HY_DM TEXT NOT NULL PRIMARY KEY,
  HYMC TEXT NOT NULL,
  SJHY_DM TEXT,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
CREATE INDEX DM_GY_HY_sj ON DM_GY_HY (SJHY_DM);

-- Related-party transaction contents; the first two digits name the transaction table.
CREATE TABLE DM_SB_GLJYNR (
  GLJYNR_DM TEXT NOT NULL PRIMARY KEY,
  GLJYNRMC TEXT NOT NULL,
  XYBZ TEXT NOT NULL DEFAULT 'Y' CHECK (XYBZ IN ('Y', 'N')),
  YXBZ TEXT NOT NULL DEFAULT 'Y' CHECK (YXBZ IN ('Y', 'N'))
) WITHOUT ROWID;
