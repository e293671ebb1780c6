-- Staffomat schema, PostgreSQL.
--
-- Read by staffomat-admin db init (compiled into it), which creates the schemas
-- and sets the search path before each section. Conventions of this file:
--   * statements end with ';' at the end of a line; no ';' or '--' inside literals;
--   * '-- @section shared' starts the tables of the shared schema qnsystem,
--     '-- @section planning' those of the planning schema;
--   * a line marked '-- @newer' holds a column that older databases lack;
--     'db init --legacy' leaves these lines out.

-- @section shared

-- The shared calendar: one row per calendar day.
CREATE TABLE IF NOT EXISTS Qnd133Bak (
    BakDtm DATE NOT NULL,
    BakJhr INTEGER,
    BakMon INTEGER,
    BakTag INTEGER,
    BakWch INTEGER,
    BakWtg INTEGER,
    BakJtg INTEGER,
    PRIMARY KEY (BakDtm)
);

-- @section planning

-- Day types of a calendar, per calendar key and day.
CREATE TABLE IF NOT EXISTS Qnd133Ka2 (
    Ka2Num VARCHAR(3) NOT NULL,
    Ka2Dtm DATE NOT NULL,
    Ka2Ttp VARCHAR(3),
    Ka2Ptp VARCHAR(3),
    Ka2Gwt INTEGER,
    PRIMARY KEY (Ka2Num, Ka2Dtm)
);

-- Plan groups, with one set of the six check switches per phase (1 plan creation, 2 optimisation, 3).
CREATE TABLE IF NOT EXISTS Qnd701Plg (
    PlgPlg VARCHAR(5) NOT NULL,
    PlgTxt VARCHAR(50),
    PlgKal VARCHAR(3),
    PlgHzt INTEGER,
    PlgSta INTEGER,
    PlgDat TIMESTAMP(0),
    PlgErf VARCHAR(50),
    PlgPdt TIMESTAMP(0),
    PlgPlr VARCHAR(50),
    PlgPgm VARCHAR(10),
    PlgUsr VARCHAR(50),
    PlgBeg TIMESTAMP(0),
    PlgFts INTEGER,
    PlgQu1 INTEGER,
    PlgAr1 INTEGER,
    PlgRu1 INTEGER,
    PlgMe1 INTEGER,
    PlgAm1 INTEGER,
    PlgRe1 INTEGER,
    PlgQu2 INTEGER,
    PlgAr2 INTEGER,
    PlgRu2 INTEGER,
    PlgMe2 INTEGER,
    PlgAm2 INTEGER,
    PlgRe2 INTEGER,
    PlgQu3 INTEGER,
    PlgAr3 INTEGER,
    PlgRu3 INTEGER,
    PlgMe3 INTEGER,
    PlgAm3 INTEGER,
    PlgRe3 INTEGER,
    PlgOpt INTEGER, -- @newer
    PlgOpl INTEGER, -- @newer
    PlgOpk INTEGER, -- @newer: 1 = checked proposals first, NULL or 0 = as designed
    PRIMARY KEY (PlgPlg)
);

-- Places of deployment.
CREATE TABLE IF NOT EXISTS Qnd705Eso (
    EsoEso VARCHAR(5) NOT NULL,
    EsoPlg VARCHAR(5),
    EsoTxt VARCHAR(50),
    EsoSta INTEGER,
    EsoDat TIMESTAMP(0),
    EsoErf VARCHAR(50),
    EsoPdt TIMESTAMP(0),
    EsoPlr VARCHAR(50),
    PRIMARY KEY (EsoEso)
);

-- Plan-group assignments: the places and kinds of deployment of a plan group.
CREATE TABLE IF NOT EXISTS Qnd712Pgz (
    PgzPlg VARCHAR(5) NOT NULL,
    PgzEso VARCHAR(5) NOT NULL,
    PgzEsa VARCHAR(5) NOT NULL,
    PgzTxt VARCHAR(50),
    PgzKst VARCHAR(10),
    PgzAzk INTEGER,
    PgzRzk INTEGER,
    PgzSta INTEGER,
    PgzDat TIMESTAMP(0),
    PgzErf VARCHAR(50),
    PgzPdt TIMESTAMP(0),
    PgzPlr VARCHAR(50),
    PRIMARY KEY (PgzPlg, PgzEso, PgzEsa)
);

-- Person assignments: which person works at which place and kind, from PbvGvo to PbvGbi (NULL: open).
CREATE TABLE IF NOT EXISTS Qnd710Pbv (
    PbvPnr VARCHAR(8) NOT NULL,
    PbvGvo DATE NOT NULL,
    PbvGbi DATE,
    PbvEso VARCHAR(5) NOT NULL,
    PbvEsa VARCHAR(5) NOT NULL,
    PbvZrm INTEGER,
    PbvAwp INTEGER,
    PbvSst VARCHAR(10),
    PRIMARY KEY (PbvPnr, PbvGvo, PbvEso, PbvEsa)
);
CREATE INDEX IF NOT EXISTS ix_pbv_place_kind ON Qnd710Pbv (PbvEso, PbvEsa);

-- Places a person is assigned to over a period.
CREATE TABLE IF NOT EXISTS Qnd711Peo (
    PeoPnr VARCHAR(8) NOT NULL,
    PeoEso VARCHAR(5) NOT NULL,
    PeoVon DATE NOT NULL,
    PeoBis DATE,
    PRIMARY KEY (PeoPnr, PeoEso, PeoVon)
);

-- Qualifications of persons.
CREATE TABLE IF NOT EXISTS Qnd716Qzp (
    QzpPnr VARCHAR(8) NOT NULL,
    QzpQfk VARCHAR(5) NOT NULL,
    QzpVon DATE NOT NULL,
    QzpBis DATE,
    PRIMARY KEY (QzpPnr, QzpQfk, QzpVon)
);

-- Qualifications required per kind of deployment.
CREATE TABLE IF NOT EXISTS Qnd717Qea (
    QeaEsa VARCHAR(5) NOT NULL,
    QeaQfk VARCHAR(5) NOT NULL,
    PRIMARY KEY (QeaEsa, QeaQfk)
);

-- A plan group's own calendar: day types that override the shared calendar's.
CREATE TABLE IF NOT EXISTS Qnd755Pka (
    PkaPlg VARCHAR(5) NOT NULL,
    PkaNum VARCHAR(3) NOT NULL,
    PkaDtm DATE NOT NULL,
    PkaTtp VARCHAR(3),
    PkaGwt INTEGER,
    PRIMARY KEY (PkaPlg, PkaNum, PkaDtm)
);

-- Employments of persons.
CREATE TABLE IF NOT EXISTS Qnd310Bsv (
    BsvPnr VARCHAR(8) NOT NULL,
    BsvGvo DATE NOT NULL,
    BsvGbi DATE,
    PRIMARY KEY (BsvPnr, BsvGvo)
);

-- The working-time model of a person per day. The model belongs to the key: two
-- models on one day can be stored, and the planner reports them.
CREATE TABLE IF NOT EXISTS Qnd329Ztg (
    ZtgPnr VARCHAR(8) NOT NULL,
    ZtgVon DATE NOT NULL,
    ZtgAzt VARCHAR(5) NOT NULL,
    ZtgKst VARCHAR(10),
    ZtgAgr VARCHAR(5),
    PRIMARY KEY (ZtgPnr, ZtgVon, ZtgAzt)
);
-- The working times of a day, for the persons staffed on it: the table grows
-- by a row per person and day.
CREATE INDEX IF NOT EXISTS ix_ztg_day ON Qnd329Ztg (ZtgVon, ZtgPnr);

-- Working-time models with their validity, core time, flexitime and break model.
CREATE TABLE IF NOT EXISTS Qnd140Azv (
    AzvNum VARCHAR(5) NOT NULL,
    AzvSol INTEGER,
    AzvGvo DATE NOT NULL,
    AzvGbi DATE,
    AzvKev INTEGER,
    AzvKeb INTEGER,
    AzvGlv INTEGER,
    AzvGlb INTEGER,
    AzvPsm VARCHAR(5),
    PRIMARY KEY (AzvNum, AzvGvo)
);

-- Replacement models of a working-time model.
CREATE TABLE IF NOT EXISTS Qnd162Ers (
    ErsAgr VARCHAR(5) NOT NULL,
    ErsAzt VARCHAR(5) NOT NULL,
    ErsAze VARCHAR(5) NOT NULL,
    PRIMARY KEY (ErsAgr, ErsAzt, ErsAze)
);

-- Breaks of a break model, minutes of the day.
CREATE TABLE IF NOT EXISTS Qnd143Pse (
    PseNum VARCHAR(5) NOT NULL,
    PseVon INTEGER NOT NULL,
    PseBis INTEGER,
    PRIMARY KEY (PseNum, PseVon)
);

-- Daily messages (absences) of persons: whole day, first half, second half.
CREATE TABLE IF NOT EXISTS Qnd327Tag (
    TagPnr VARCHAR(8) NOT NULL,
    TagTag DATE NOT NULL,
    TagTgb VARCHAR(3),
    TagHtv VARCHAR(3),
    TagHtn VARCHAR(3),
    PRIMARY KEY (TagPnr, TagTag)
);

-- Hourly cost rates per rate key and period.
CREATE TABLE IF NOT EXISTS Qnd708Pss (
    PssKss VARCHAR(10) NOT NULL,
    PssGvo DATE NOT NULL,
    PssGbi DATE,
    PssWrt DOUBLE PRECISION,
    PRIMARY KEY (PssKss, PssGvo)
);

-- Staffing requirements per plan group, place, kind, plan day type, band and staffing type.
CREATE TABLE IF NOT EXISTS Qnd720Bss (
    BssPlg VARCHAR(5) NOT NULL,
    BssEso VARCHAR(5) NOT NULL,
    BssEsa VARCHAR(5) NOT NULL,
    BssTtp VARCHAR(3) NOT NULL,
    BssBsz VARCHAR(3),
    BssVon INTEGER NOT NULL,
    BssBis INTEGER,
    BssTxt VARCHAR(50),
    BssSol INTEGER,
    BssMin INTEGER,
    BssMax INTEGER,
    BssMwt DOUBLE PRECISION,
    BssVtg INTEGER,
    BssAtg INTEGER,
    BssKgw INTEGER,
    BssKmw INTEGER,
    BssAsw INTEGER NOT NULL,
    PRIMARY KEY (BssPlg, BssEso, BssEsa, BssTtp, BssVon, BssAsw)
);
-- The bands of a kind and day type at the person's own place or at any place
-- the person is assigned to: the OR over the place leaves the key only its
-- first column, and every band of the plan group would be read per person-day.
CREATE INDEX IF NOT EXISTS ix_bss_kind_type ON Qnd720Bss (BssPlg, BssEsa, BssTtp);

-- Day-specific required values of a requirement band.
CREATE TABLE IF NOT EXISTS Qnd724Bsa (
    BsaPlg VARCHAR(5) NOT NULL,
    BsaEso VARCHAR(5) NOT NULL,
    BsaEsa VARCHAR(5) NOT NULL,
    BsaTtp VARCHAR(3) NOT NULL,
    BsaVon INTEGER NOT NULL,
    BsaAsw INTEGER NOT NULL,
    BsaDtm DATE NOT NULL,
    BsaSol INTEGER,
    PRIMARY KEY (BsaPlg, BsaEso, BsaEsa, BsaTtp, BsaVon, BsaAsw, BsaDtm)
);

-- Staffing sums: one band on one day with its actual staffing and staffing factor.
CREATE TABLE IF NOT EXISTS Qnd725Bsm (
    BsmBdt DATE NOT NULL,
    BsmEso VARCHAR(5) NOT NULL,
    BsmEsa VARCHAR(5) NOT NULL,
    BsmBsz VARCHAR(3),
    BsmSzv INTEGER NOT NULL,
    BsmSzb INTEGER,
    BsmJhr INTEGER,
    BsmMon INTEGER,
    BsmWoc INTEGER,
    BsmJwc INTEGER,
    BsmTag INTEGER,
    BsmTtp VARCHAR(3),
    BsmSol INTEGER,
    BsmMin INTEGER,
    BsmMax INTEGER,
    BsmIst INTEGER,
    BsmPlg VARCHAR(5) NOT NULL,
    BsmHtg INTEGER,
    BsmHtv INTEGER,
    BsmHtn INTEGER,
    BsmKng INTEGER,
    BsmFkt INTEGER,
    BsmAsw INTEGER NOT NULL,
    BsmSta INTEGER,
    BsmDat TIMESTAMP(0),
    BsmErf VARCHAR(50),
    BsmId1 INTEGER,
    BsmId2 INTEGER,
    BsmId3 INTEGER,
    BsmId4 INTEGER,
    BsmId5 INTEGER,
    BsmId6 INTEGER,
    BsmId7 INTEGER,
    BsmId8 INTEGER,
    BsmKor INTEGER,
    BsmKos DOUBLE PRECISION,
    BsmKo2 DOUBLE PRECISION,
    BsmOva INTEGER, -- @newer
    BsmOve INTEGER, -- @newer
    PRIMARY KEY (BsmPlg, BsmEso, BsmEsa, BsmBdt, BsmSzv, BsmAsw)
);
-- The staffing sums of a plan group, and of one place, on a day (one place
-- and kind: the key): the optimisation picks the under- and over-staffed
-- bands among them. The factor stays out of these indexes: it changes with
-- every proposal, and rewriting a sum then touches no index at all.
DROP INDEX IF EXISTS ix_bsm_group_day;
CREATE INDEX IF NOT EXISTS ix_bsm_day ON Qnd725Bsm (BsmPlg, BsmBdt, BsmAsw);
CREATE INDEX IF NOT EXISTS ix_bsm_place_day ON Qnd725Bsm (BsmPlg, BsmEso, BsmBdt, BsmAsw);

-- Plan data: one staffing of one person on one day in one band. BdpAkt belongs to
-- the key so that the inactive copy of a staffing (9999) stands beside the active row.
CREATE TABLE IF NOT EXISTS Qnd730Bdp (
    BdpPnr VARCHAR(8) NOT NULL,
    BdpBdt DATE NOT NULL,
    BdpEso VARCHAR(5) NOT NULL,
    BdpEsa VARCHAR(5) NOT NULL,
    BdpBsz VARCHAR(3),
    BdpSzv INTEGER NOT NULL,
    BdpSzb INTEGER,
    BdpJhr INTEGER,
    BdpMon INTEGER,
    BdpWoc INTEGER,
    BdpJwc INTEGER,
    BdpTag INTEGER,
    BdpTtp VARCHAR(3),
    BdpZtv INTEGER,
    BdpZtb INTEGER,
    BdpKst VARCHAR(10),
    BdpFc1 VARCHAR(3),
    BdpFc2 VARCHAR(3),
    BdpFc3 VARCHAR(3),
    BdpOso VARCHAR(5),
    BdpOsa VARCHAR(5),
    BdpOsv INTEGER,
    BdpOsb INTEGER,
    BdpOsz VARCHAR(3),
    BdpPlg VARCHAR(5) NOT NULL,
    BdpAsw INTEGER NOT NULL,
    BdpSts VARCHAR(1),
    BdpFnr INTEGER,
    BdpSta INTEGER,
    BdpDat TIMESTAMP(0),
    BdpTxt VARCHAR(60),
    BdpErf VARCHAR(50),
    BdpAzt INTEGER,
    BdpId1 INTEGER,
    BdpId2 INTEGER,
    BdpId3 INTEGER,
    BdpId4 INTEGER,
    BdpId5 INTEGER,
    BdpId6 INTEGER,
    BdpId7 INTEGER,
    BdpId8 INTEGER,
    BdpRnd INTEGER,
    BdpAkt INTEGER NOT NULL,
    BdpBnr INTEGER,
    BdpAwp INTEGER,
    BdpPau INTEGER,
    BdpBzt INTEGER,
    BdpOsw INTEGER,
    BdpKos DOUBLE PRECISION,
    PRIMARY KEY (BdpPlg, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpAsw, BdpPnr, BdpAkt)
);
-- Plan rows are found by their key, by band and day, by plan group and day
-- and by person and day. The key leads with the plan group and the day, so
-- that it serves the first three (a band's rows in person order); the person's
-- index serves the fourth. No other index can serve a band's or a day's rows:
-- the server cannot pick the wrong one while the table has no statistics yet,
-- as when a run fills it, and every write updates two indexes only. Databases
-- made with the older order of the key get this one here.
DO $$ BEGIN IF (SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[1] WHERE i.indexrelid = to_regclass('qnd730bdp_pkey')) <> 'bdpbdt' THEN ALTER TABLE Qnd730Bdp DROP CONSTRAINT qnd730bdp_pkey, ADD PRIMARY KEY (BdpPlg, BdpBdt, BdpEso, BdpEsa, BdpSzv, BdpAsw, BdpPnr, BdpAkt); END IF; END $$;
DROP INDEX IF EXISTS ix_bdp_group_day;
DROP INDEX IF EXISTS ix_bdp_band;
CREATE INDEX IF NOT EXISTS ix_bdp_person_day ON Qnd730Bdp (BdpPnr, BdpBdt);

-- Copy table of the plan data under a key; the planner does not use it.
CREATE TABLE IF NOT EXISTS Qnd730Bdt (
    BdtKey VARCHAR(32) NOT NULL,
    BdpPnr VARCHAR(8) NOT NULL,
    BdpBdt DATE NOT NULL,
    BdpEso VARCHAR(5) NOT NULL,
    BdpEsa VARCHAR(5) NOT NULL,
    BdpBsz VARCHAR(3),
    BdpSzv INTEGER NOT NULL,
    BdpSzb INTEGER,
    BdpJhr INTEGER,
    BdpMon INTEGER,
    BdpWoc INTEGER,
    BdpJwc INTEGER,
    BdpTag INTEGER,
    BdpTtp VARCHAR(3),
    BdpZtv INTEGER,
    BdpZtb INTEGER,
    BdpKst VARCHAR(10),
    BdpFc1 VARCHAR(3),
    BdpFc2 VARCHAR(3),
    BdpFc3 VARCHAR(3),
    BdpOso VARCHAR(5),
    BdpOsa VARCHAR(5),
    BdpOsv INTEGER,
    BdpOsb INTEGER,
    BdpOsz VARCHAR(3),
    BdpPlg VARCHAR(5) NOT NULL,
    BdpAsw INTEGER NOT NULL,
    BdpSts VARCHAR(1),
    BdpFnr INTEGER,
    BdpSta INTEGER,
    BdpDat TIMESTAMP(0),
    BdpTxt VARCHAR(60),
    BdpErf VARCHAR(50),
    BdpAzt INTEGER,
    BdpId1 INTEGER,
    BdpId2 INTEGER,
    BdpId3 INTEGER,
    BdpId4 INTEGER,
    BdpId5 INTEGER,
    BdpId6 INTEGER,
    BdpId7 INTEGER,
    BdpId8 INTEGER,
    BdpRnd INTEGER,
    BdpAkt INTEGER NOT NULL,
    BdpBnr INTEGER,
    BdpAwp INTEGER,
    BdpPau INTEGER,
    BdpBzt INTEGER,
    BdpOsw INTEGER,
    BdpKos DOUBLE PRECISION,
    PRIMARY KEY (BdtKey, BdpPlg, BdpEso, BdpEsa, BdpPnr, BdpBdt, BdpSzv, BdpAsw, BdpAkt)
);

-- Re-staffing proposals. BdkZvo and BdkZbi hold the period as written, 'yyyymmdd' text.
CREATE TABLE IF NOT EXISTS Qnd735Bdk (
    BdkKey VARCHAR(32) NOT NULL,
    BdkLfd INTEGER NOT NULL,
    BdkPnr VARCHAR(8),
    BdkBdt DATE,
    BdkEso VARCHAR(5),
    BdkEsa VARCHAR(5),
    BdkSzv INTEGER,
    BdkSzb INTEGER,
    BdkBsz VARCHAR(3),
    BdkJhr INTEGER,
    BdkMon INTEGER,
    BdkWoc INTEGER,
    BdkJwc INTEGER,
    BdkTtp VARCHAR(3),
    BdkTag INTEGER,
    BdkZtv INTEGER,
    BdkZtb INTEGER,
    BdkKst VARCHAR(10),
    BdkFc1 VARCHAR(3),
    BdkFc2 VARCHAR(3),
    BdkFc3 VARCHAR(3),
    BdkOso VARCHAR(5),
    BdkOsa VARCHAR(5),
    BdkOsv INTEGER,
    BdkOsb INTEGER,
    BdkOsz VARCHAR(3),
    BdkPlg VARCHAR(5),
    BdkAsw INTEGER,
    BdkSts VARCHAR(1),
    BdkFnr INTEGER,
    BdkSta INTEGER,
    BdkDat TIMESTAMP(0),
    BdkTxt VARCHAR(60),
    BdkErf VARCHAR(50),
    BdkAzt INTEGER,
    BdkId1 INTEGER,
    BdkId2 INTEGER,
    BdkId3 INTEGER,
    BdkId4 INTEGER,
    BdkId5 INTEGER,
    BdkId6 INTEGER,
    BdkId7 INTEGER,
    BdkId8 INTEGER,
    BdkAkt INTEGER,
    BdkRnd INTEGER,
    BdkOsw INTEGER,
    BdkZvo VARCHAR(8),
    BdkZbi VARCHAR(8),
    PRIMARY KEY (BdkKey, BdkLfd)
);
CREATE INDEX IF NOT EXISTS ix_bdk_person_band ON Qnd735Bdk (BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv);
-- The proposals leaving a band, and those of a day, in one index; those
-- entering a band lead with the band: an index led by the day alone would look
-- as good to the server for them while the table has no statistics yet, and
-- make it read every proposal of the day for each count.
CREATE INDEX IF NOT EXISTS ix_bdk_leaving ON Qnd735Bdk (BdkBdt, BdkEso, BdkEsa, BdkSzv, BdkAsw);
DROP INDEX IF EXISTS ix_bdk_entering;
CREATE INDEX IF NOT EXISTS ix_bdk_entering_band ON Qnd735Bdk (BdkOso, BdkOsa, BdkOsv, BdkOsw, BdkBdt);
CREATE INDEX IF NOT EXISTS ix_bdk_group_day ON Qnd735Bdk (BdkPlg, BdkBdt);

-- Plan updates; the planner does not use the table.
CREATE TABLE IF NOT EXISTS Qnd740Pud (
    PudKey VARCHAR(32) NOT NULL,
    PudLfd INTEGER NOT NULL,
    PudPlg VARCHAR(5),
    PudPnr VARCHAR(8),
    PudBdt DATE,
    PudSta INTEGER,
    PudDat TIMESTAMP(0),
    PRIMARY KEY (PudKey, PudLfd)
);

-- Error rows of the planning runs. No natural key: ErrLfn starts again after 9999.
CREATE TABLE IF NOT EXISTS Qnd746Err (
    ErrPlg VARCHAR(5),
    ErrKng VARCHAR(5),
    ErrDat TIMESTAMP(0),
    ErrLfn INTEGER,
    ErrPnr VARCHAR(8),
    ErrEso VARCHAR(5),
    ErrEsa VARCHAR(5),
    ErrKnz VARCHAR(5),
    ErrBdt DATE,
    ErrZtv INTEGER,
    ErrZtb INTEGER,
    ErrFnr INTEGER,
    ErrErf VARCHAR(50),
    ErrJbd VARCHAR(14),
    ErrJbk VARCHAR(32)
);
CREATE INDEX IF NOT EXISTS ix_err_group_kind ON Qnd746Err (ErrPlg, ErrKng, ErrBdt);
