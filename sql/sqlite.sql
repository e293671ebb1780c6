-- Staffomat schema, SQLite.
--
-- Dates are ISO text 'YYYY-MM-DD', time stamps 'YYYY-MM-DD HH:MM:SS', so that
-- other tools read them and text comparison orders them like dates. The CHECKs
-- make an overlong text or a date in another form fail as it would on a server.
--
-- Read by staffomat-admin db init (compiled into it). Conventions of this file:
--   * statements end with ';' at the end of a line; no ';' or '--' inside literals;
--   * '-- @section shared' starts the tables of the shared schema QNSYSTEM
--     (the file qnsystem.db beside the planning database), '-- @section planning'
--     those of the planning database;
--   * a line marked '-- @newer' holds a column that older databases lack;
--     'db init --legacy' leaves these lines out.

-- @section shared

-- The shared calendar: one row per calendar day.
CREATE TABLE IF NOT EXISTS Qnd133Bak (
    BakDtm TEXT NOT NULL CHECK (BakDtm GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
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
    Ka2Num VARCHAR(3) NOT NULL CHECK (length(Ka2Num) <= 3),
    Ka2Dtm TEXT NOT NULL CHECK (Ka2Dtm GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    Ka2Ttp VARCHAR(3) CHECK (length(Ka2Ttp) <= 3),
    Ka2Ptp VARCHAR(3) CHECK (length(Ka2Ptp) <= 3),
    Ka2Gwt INTEGER,
    PRIMARY KEY (Ka2Num, Ka2Dtm)
);

-- Plan groups, with one set of the six check switches per phase (1 plan creation, 2 optimisation, 3).
CREATE TABLE IF NOT EXISTS Qnd701Plg (
    PlgPlg VARCHAR(5) NOT NULL CHECK (length(PlgPlg) <= 5),
    PlgTxt VARCHAR(50) CHECK (length(PlgTxt) <= 50),
    PlgKal VARCHAR(3) CHECK (length(PlgKal) <= 3),
    PlgHzt INTEGER,
    PlgSta INTEGER,
    PlgDat TEXT CHECK (PlgDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    PlgErf VARCHAR(50) CHECK (length(PlgErf) <= 50),
    PlgPdt TEXT CHECK (PlgPdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    PlgPlr VARCHAR(50) CHECK (length(PlgPlr) <= 50),
    PlgPgm VARCHAR(10) CHECK (length(PlgPgm) <= 10),
    PlgUsr VARCHAR(50) CHECK (length(PlgUsr) <= 50),
    PlgBeg TEXT CHECK (PlgBeg GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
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
    EsoEso VARCHAR(5) NOT NULL CHECK (length(EsoEso) <= 5),
    EsoPlg VARCHAR(5) CHECK (length(EsoPlg) <= 5),
    EsoTxt VARCHAR(50) CHECK (length(EsoTxt) <= 50),
    EsoSta INTEGER,
    EsoDat TEXT CHECK (EsoDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    EsoErf VARCHAR(50) CHECK (length(EsoErf) <= 50),
    EsoPdt TEXT CHECK (EsoPdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    EsoPlr VARCHAR(50) CHECK (length(EsoPlr) <= 50),
    PRIMARY KEY (EsoEso)
);

-- Plan-group assignments: the places and kinds of deployment of a plan group.
CREATE TABLE IF NOT EXISTS Qnd712Pgz (
    PgzPlg VARCHAR(5) NOT NULL CHECK (length(PgzPlg) <= 5),
    PgzEso VARCHAR(5) NOT NULL CHECK (length(PgzEso) <= 5),
    PgzEsa VARCHAR(5) NOT NULL CHECK (length(PgzEsa) <= 5),
    PgzTxt VARCHAR(50) CHECK (length(PgzTxt) <= 50),
    PgzKst VARCHAR(10) CHECK (length(PgzKst) <= 10),
    PgzAzk INTEGER,
    PgzRzk INTEGER,
    PgzSta INTEGER,
    PgzDat TEXT CHECK (PgzDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    PgzErf VARCHAR(50) CHECK (length(PgzErf) <= 50),
    PgzPdt TEXT CHECK (PgzPdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    PgzPlr VARCHAR(50) CHECK (length(PgzPlr) <= 50),
    PRIMARY KEY (PgzPlg, PgzEso, PgzEsa)
);

-- Person assignments: which person works at which place and kind, from PbvGvo to PbvGbi (NULL: open).
CREATE TABLE IF NOT EXISTS Qnd710Pbv (
    PbvPnr VARCHAR(8) NOT NULL CHECK (length(PbvPnr) <= 8),
    PbvGvo TEXT NOT NULL CHECK (PbvGvo GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PbvGbi TEXT CHECK (PbvGbi GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PbvEso VARCHAR(5) NOT NULL CHECK (length(PbvEso) <= 5),
    PbvEsa VARCHAR(5) NOT NULL CHECK (length(PbvEsa) <= 5),
    PbvZrm INTEGER,
    PbvAwp INTEGER,
    PbvSst VARCHAR(10) CHECK (length(PbvSst) <= 10),
    PRIMARY KEY (PbvPnr, PbvGvo, PbvEso, PbvEsa)
);
CREATE INDEX IF NOT EXISTS ix_pbv_place_kind ON Qnd710Pbv (PbvEso, PbvEsa);

-- Places a person is assigned to over a period.
CREATE TABLE IF NOT EXISTS Qnd711Peo (
    PeoPnr VARCHAR(8) NOT NULL CHECK (length(PeoPnr) <= 8),
    PeoEso VARCHAR(5) NOT NULL CHECK (length(PeoEso) <= 5),
    PeoVon TEXT NOT NULL CHECK (PeoVon GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PeoBis TEXT CHECK (PeoBis GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PRIMARY KEY (PeoPnr, PeoEso, PeoVon)
);

-- Qualifications of persons.
CREATE TABLE IF NOT EXISTS Qnd716Qzp (
    QzpPnr VARCHAR(8) NOT NULL CHECK (length(QzpPnr) <= 8),
    QzpQfk VARCHAR(5) NOT NULL CHECK (length(QzpQfk) <= 5),
    QzpVon TEXT NOT NULL CHECK (QzpVon GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    QzpBis TEXT CHECK (QzpBis GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PRIMARY KEY (QzpPnr, QzpQfk, QzpVon)
);

-- Qualifications required per kind of deployment.
CREATE TABLE IF NOT EXISTS Qnd717Qea (
    QeaEsa VARCHAR(5) NOT NULL CHECK (length(QeaEsa) <= 5),
    QeaQfk VARCHAR(5) NOT NULL CHECK (length(QeaQfk) <= 5),
    PRIMARY KEY (QeaEsa, QeaQfk)
);

-- A plan group's own calendar: day types that override the shared calendar's.
CREATE TABLE IF NOT EXISTS Qnd755Pka (
    PkaPlg VARCHAR(5) NOT NULL CHECK (length(PkaPlg) <= 5),
    PkaNum VARCHAR(3) NOT NULL CHECK (length(PkaNum) <= 3),
    PkaDtm TEXT NOT NULL CHECK (PkaDtm GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PkaTtp VARCHAR(3) CHECK (length(PkaTtp) <= 3),
    PkaGwt INTEGER,
    PRIMARY KEY (PkaPlg, PkaNum, PkaDtm)
);

-- Employments of persons.
CREATE TABLE IF NOT EXISTS Qnd310Bsv (
    BsvPnr VARCHAR(8) NOT NULL CHECK (length(BsvPnr) <= 8),
    BsvGvo TEXT NOT NULL CHECK (BsvGvo GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BsvGbi TEXT CHECK (BsvGbi GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PRIMARY KEY (BsvPnr, BsvGvo)
);

-- The working-time model of a person per day. The model belongs to the key: two
-- models on one day can be stored, and the planner reports them.
CREATE TABLE IF NOT EXISTS Qnd329Ztg (
    ZtgPnr VARCHAR(8) NOT NULL CHECK (length(ZtgPnr) <= 8),
    ZtgVon TEXT NOT NULL CHECK (ZtgVon GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    ZtgAzt VARCHAR(5) NOT NULL CHECK (length(ZtgAzt) <= 5),
    ZtgKst VARCHAR(10) CHECK (length(ZtgKst) <= 10),
    ZtgAgr VARCHAR(5) CHECK (length(ZtgAgr) <= 5),
    PRIMARY KEY (ZtgPnr, ZtgVon, ZtgAzt)
);
-- The working times of a day, for the persons staffed on it: the table grows
-- by a row per person and day.
CREATE INDEX IF NOT EXISTS ix_ztg_day ON Qnd329Ztg (ZtgVon, ZtgPnr);

-- Working-time models with their validity, core time, flexitime and break model.
CREATE TABLE IF NOT EXISTS Qnd140Azv (
    AzvNum VARCHAR(5) NOT NULL CHECK (length(AzvNum) <= 5),
    AzvSol INTEGER,
    AzvGvo TEXT NOT NULL CHECK (AzvGvo GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    AzvGbi TEXT CHECK (AzvGbi GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    AzvKev INTEGER,
    AzvKeb INTEGER,
    AzvGlv INTEGER,
    AzvGlb INTEGER,
    AzvPsm VARCHAR(5) CHECK (length(AzvPsm) <= 5),
    PRIMARY KEY (AzvNum, AzvGvo)
);

-- Replacement models of a working-time model.
CREATE TABLE IF NOT EXISTS Qnd162Ers (
    ErsAgr VARCHAR(5) NOT NULL CHECK (length(ErsAgr) <= 5),
    ErsAzt VARCHAR(5) NOT NULL CHECK (length(ErsAzt) <= 5),
    ErsAze VARCHAR(5) NOT NULL CHECK (length(ErsAze) <= 5),
    PRIMARY KEY (ErsAgr, ErsAzt, ErsAze)
);

-- Breaks of a break model, minutes of the day.
CREATE TABLE IF NOT EXISTS Qnd143Pse (
    PseNum VARCHAR(5) NOT NULL CHECK (length(PseNum) <= 5),
    PseVon INTEGER NOT NULL,
    PseBis INTEGER,
    PRIMARY KEY (PseNum, PseVon)
);

-- Daily messages (absences) of persons: whole day, first half, second half.
CREATE TABLE IF NOT EXISTS Qnd327Tag (
    TagPnr VARCHAR(8) NOT NULL CHECK (length(TagPnr) <= 8),
    TagTag TEXT NOT NULL CHECK (TagTag GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    TagTgb VARCHAR(3) CHECK (length(TagTgb) <= 3),
    TagHtv VARCHAR(3) CHECK (length(TagHtv) <= 3),
    TagHtn VARCHAR(3) CHECK (length(TagHtn) <= 3),
    PRIMARY KEY (TagPnr, TagTag)
);

-- Hourly cost rates per rate key and period.
CREATE TABLE IF NOT EXISTS Qnd708Pss (
    PssKss VARCHAR(10) NOT NULL CHECK (length(PssKss) <= 10),
    PssGvo TEXT NOT NULL CHECK (PssGvo GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PssGbi TEXT CHECK (PssGbi GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PssWrt REAL,
    PRIMARY KEY (PssKss, PssGvo)
);

-- Staffing requirements per plan group, place, kind, plan day type, band and staffing type.
CREATE TABLE IF NOT EXISTS Qnd720Bss (
    BssPlg VARCHAR(5) NOT NULL CHECK (length(BssPlg) <= 5),
    BssEso VARCHAR(5) NOT NULL CHECK (length(BssEso) <= 5),
    BssEsa VARCHAR(5) NOT NULL CHECK (length(BssEsa) <= 5),
    BssTtp VARCHAR(3) NOT NULL CHECK (length(BssTtp) <= 3),
    BssBsz VARCHAR(3) CHECK (length(BssBsz) <= 3),
    BssVon INTEGER NOT NULL,
    BssBis INTEGER,
    BssTxt VARCHAR(50) CHECK (length(BssTxt) <= 50),
    BssSol INTEGER,
    BssMin INTEGER,
    BssMax INTEGER,
    BssMwt REAL,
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
    BsaPlg VARCHAR(5) NOT NULL CHECK (length(BsaPlg) <= 5),
    BsaEso VARCHAR(5) NOT NULL CHECK (length(BsaEso) <= 5),
    BsaEsa VARCHAR(5) NOT NULL CHECK (length(BsaEsa) <= 5),
    BsaTtp VARCHAR(3) NOT NULL CHECK (length(BsaTtp) <= 3),
    BsaVon INTEGER NOT NULL,
    BsaAsw INTEGER NOT NULL,
    BsaDtm TEXT NOT NULL CHECK (BsaDtm GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BsaSol INTEGER,
    PRIMARY KEY (BsaPlg, BsaEso, BsaEsa, BsaTtp, BsaVon, BsaAsw, BsaDtm)
);

-- Staffing sums: one band on one day with its actual staffing and staffing factor.
CREATE TABLE IF NOT EXISTS Qnd725Bsm (
    BsmBdt TEXT NOT NULL CHECK (BsmBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BsmEso VARCHAR(5) NOT NULL CHECK (length(BsmEso) <= 5),
    BsmEsa VARCHAR(5) NOT NULL CHECK (length(BsmEsa) <= 5),
    BsmBsz VARCHAR(3) CHECK (length(BsmBsz) <= 3),
    BsmSzv INTEGER NOT NULL,
    BsmSzb INTEGER,
    BsmJhr INTEGER,
    BsmMon INTEGER,
    BsmWoc INTEGER,
    BsmJwc INTEGER,
    BsmTag INTEGER,
    BsmTtp VARCHAR(3) CHECK (length(BsmTtp) <= 3),
    BsmSol INTEGER,
    BsmMin INTEGER,
    BsmMax INTEGER,
    BsmIst INTEGER,
    BsmPlg VARCHAR(5) NOT NULL CHECK (length(BsmPlg) <= 5),
    BsmHtg INTEGER,
    BsmHtv INTEGER,
    BsmHtn INTEGER,
    BsmKng INTEGER,
    BsmFkt INTEGER,
    BsmAsw INTEGER NOT NULL,
    BsmSta INTEGER,
    BsmDat TEXT CHECK (BsmDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    BsmErf VARCHAR(50) CHECK (length(BsmErf) <= 50),
    BsmId1 INTEGER,
    BsmId2 INTEGER,
    BsmId3 INTEGER,
    BsmId4 INTEGER,
    BsmId5 INTEGER,
    BsmId6 INTEGER,
    BsmId7 INTEGER,
    BsmId8 INTEGER,
    BsmKor INTEGER,
    BsmKos REAL,
    BsmKo2 REAL,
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
    BdpPnr VARCHAR(8) NOT NULL CHECK (length(BdpPnr) <= 8),
    BdpBdt TEXT NOT NULL CHECK (BdpBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BdpEso VARCHAR(5) NOT NULL CHECK (length(BdpEso) <= 5),
    BdpEsa VARCHAR(5) NOT NULL CHECK (length(BdpEsa) <= 5),
    BdpBsz VARCHAR(3) CHECK (length(BdpBsz) <= 3),
    BdpSzv INTEGER NOT NULL,
    BdpSzb INTEGER,
    BdpJhr INTEGER,
    BdpMon INTEGER,
    BdpWoc INTEGER,
    BdpJwc INTEGER,
    BdpTag INTEGER,
    BdpTtp VARCHAR(3) CHECK (length(BdpTtp) <= 3),
    BdpZtv INTEGER,
    BdpZtb INTEGER,
    BdpKst VARCHAR(10) CHECK (length(BdpKst) <= 10),
    BdpFc1 VARCHAR(3) CHECK (length(BdpFc1) <= 3),
    BdpFc2 VARCHAR(3) CHECK (length(BdpFc2) <= 3),
    BdpFc3 VARCHAR(3) CHECK (length(BdpFc3) <= 3),
    BdpOso VARCHAR(5) CHECK (length(BdpOso) <= 5),
    BdpOsa VARCHAR(5) CHECK (length(BdpOsa) <= 5),
    BdpOsv INTEGER,
    BdpOsb INTEGER,
    BdpOsz VARCHAR(3) CHECK (length(BdpOsz) <= 3),
    BdpPlg VARCHAR(5) NOT NULL CHECK (length(BdpPlg) <= 5),
    BdpAsw INTEGER NOT NULL,
    BdpSts VARCHAR(1) CHECK (length(BdpSts) <= 1),
    BdpFnr INTEGER,
    BdpSta INTEGER,
    BdpDat TEXT CHECK (BdpDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    BdpTxt VARCHAR(60) CHECK (length(BdpTxt) <= 60),
    BdpErf VARCHAR(50) CHECK (length(BdpErf) <= 50),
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
    BdpKos REAL,
    PRIMARY KEY (BdpPlg, BdpEso, BdpEsa, BdpPnr, BdpBdt, BdpSzv, BdpAsw, BdpAkt)
);
CREATE INDEX IF NOT EXISTS ix_bdp_person_day ON Qnd730Bdp (BdpPnr, BdpBdt);
CREATE INDEX IF NOT EXISTS ix_bdp_group_day ON Qnd730Bdp (BdpPlg, BdpBdt);
-- The person last: the plan rows of a band come in person order without a sort
-- (otherwise SQLite walks the key over every day of the place and kind).
CREATE INDEX IF NOT EXISTS ix_bdp_band ON Qnd730Bdp (BdpPlg, BdpEso, BdpEsa, BdpBdt, BdpSzv, BdpAsw, BdpPnr);

-- Copy table of the plan data under a key; the planner does not use it.
CREATE TABLE IF NOT EXISTS Qnd730Bdt (
    BdtKey VARCHAR(32) NOT NULL CHECK (length(BdtKey) <= 32),
    BdpPnr VARCHAR(8) NOT NULL CHECK (length(BdpPnr) <= 8),
    BdpBdt TEXT NOT NULL CHECK (BdpBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BdpEso VARCHAR(5) NOT NULL CHECK (length(BdpEso) <= 5),
    BdpEsa VARCHAR(5) NOT NULL CHECK (length(BdpEsa) <= 5),
    BdpBsz VARCHAR(3) CHECK (length(BdpBsz) <= 3),
    BdpSzv INTEGER NOT NULL,
    BdpSzb INTEGER,
    BdpJhr INTEGER,
    BdpMon INTEGER,
    BdpWoc INTEGER,
    BdpJwc INTEGER,
    BdpTag INTEGER,
    BdpTtp VARCHAR(3) CHECK (length(BdpTtp) <= 3),
    BdpZtv INTEGER,
    BdpZtb INTEGER,
    BdpKst VARCHAR(10) CHECK (length(BdpKst) <= 10),
    BdpFc1 VARCHAR(3) CHECK (length(BdpFc1) <= 3),
    BdpFc2 VARCHAR(3) CHECK (length(BdpFc2) <= 3),
    BdpFc3 VARCHAR(3) CHECK (length(BdpFc3) <= 3),
    BdpOso VARCHAR(5) CHECK (length(BdpOso) <= 5),
    BdpOsa VARCHAR(5) CHECK (length(BdpOsa) <= 5),
    BdpOsv INTEGER,
    BdpOsb INTEGER,
    BdpOsz VARCHAR(3) CHECK (length(BdpOsz) <= 3),
    BdpPlg VARCHAR(5) NOT NULL CHECK (length(BdpPlg) <= 5),
    BdpAsw INTEGER NOT NULL,
    BdpSts VARCHAR(1) CHECK (length(BdpSts) <= 1),
    BdpFnr INTEGER,
    BdpSta INTEGER,
    BdpDat TEXT CHECK (BdpDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    BdpTxt VARCHAR(60) CHECK (length(BdpTxt) <= 60),
    BdpErf VARCHAR(50) CHECK (length(BdpErf) <= 50),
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
    BdpKos REAL,
    PRIMARY KEY (BdtKey, BdpPlg, BdpEso, BdpEsa, BdpPnr, BdpBdt, BdpSzv, BdpAsw, BdpAkt)
);

-- Re-staffing proposals. BdkZvo and BdkZbi hold the period as written, 'yyyymmdd' text.
CREATE TABLE IF NOT EXISTS Qnd735Bdk (
    BdkKey VARCHAR(32) NOT NULL CHECK (length(BdkKey) <= 32),
    BdkLfd INTEGER NOT NULL,
    BdkPnr VARCHAR(8) CHECK (length(BdkPnr) <= 8),
    BdkBdt TEXT CHECK (BdkBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    BdkEso VARCHAR(5) CHECK (length(BdkEso) <= 5),
    BdkEsa VARCHAR(5) CHECK (length(BdkEsa) <= 5),
    BdkSzv INTEGER,
    BdkSzb INTEGER,
    BdkBsz VARCHAR(3) CHECK (length(BdkBsz) <= 3),
    BdkJhr INTEGER,
    BdkMon INTEGER,
    BdkWoc INTEGER,
    BdkJwc INTEGER,
    BdkTtp VARCHAR(3) CHECK (length(BdkTtp) <= 3),
    BdkTag INTEGER,
    BdkZtv INTEGER,
    BdkZtb INTEGER,
    BdkKst VARCHAR(10) CHECK (length(BdkKst) <= 10),
    BdkFc1 VARCHAR(3) CHECK (length(BdkFc1) <= 3),
    BdkFc2 VARCHAR(3) CHECK (length(BdkFc2) <= 3),
    BdkFc3 VARCHAR(3) CHECK (length(BdkFc3) <= 3),
    BdkOso VARCHAR(5) CHECK (length(BdkOso) <= 5),
    BdkOsa VARCHAR(5) CHECK (length(BdkOsa) <= 5),
    BdkOsv INTEGER,
    BdkOsb INTEGER,
    BdkOsz VARCHAR(3) CHECK (length(BdkOsz) <= 3),
    BdkPlg VARCHAR(5) CHECK (length(BdkPlg) <= 5),
    BdkAsw INTEGER,
    BdkSts VARCHAR(1) CHECK (length(BdkSts) <= 1),
    BdkFnr INTEGER,
    BdkSta INTEGER,
    BdkDat TEXT CHECK (BdkDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    BdkTxt VARCHAR(60) CHECK (length(BdkTxt) <= 60),
    BdkErf VARCHAR(50) CHECK (length(BdkErf) <= 50),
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
    BdkZvo VARCHAR(8) CHECK (length(BdkZvo) <= 8),
    BdkZbi VARCHAR(8) CHECK (length(BdkZbi) <= 8),
    PRIMARY KEY (BdkKey, BdkLfd)
);
CREATE INDEX IF NOT EXISTS ix_bdk_person_band ON Qnd735Bdk (BdkPnr, BdkBdt, BdkEso, BdkEsa, BdkSzv);
CREATE INDEX IF NOT EXISTS ix_bdk_leaving ON Qnd735Bdk (BdkBdt, BdkEso, BdkEsa, BdkSzv, BdkAsw);
CREATE INDEX IF NOT EXISTS ix_bdk_entering ON Qnd735Bdk (BdkBdt, BdkOso, BdkOsa, BdkOsv, BdkOsw);
CREATE INDEX IF NOT EXISTS ix_bdk_group_day ON Qnd735Bdk (BdkPlg, BdkBdt);

-- Plan updates; the planner does not use the table.
CREATE TABLE IF NOT EXISTS Qnd740Pud (
    PudKey VARCHAR(32) NOT NULL CHECK (length(PudKey) <= 32),
    PudLfd INTEGER NOT NULL,
    PudPlg VARCHAR(5) CHECK (length(PudPlg) <= 5),
    PudPnr VARCHAR(8) CHECK (length(PudPnr) <= 8),
    PudBdt TEXT CHECK (PudBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    PudSta INTEGER,
    PudDat TEXT CHECK (PudDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    PRIMARY KEY (PudKey, PudLfd)
);

-- Error rows of the planning runs. No natural key: ErrLfn starts again after 9999.
CREATE TABLE IF NOT EXISTS Qnd746Err (
    ErrPlg VARCHAR(5) CHECK (length(ErrPlg) <= 5),
    ErrKng VARCHAR(5) CHECK (length(ErrKng) <= 5),
    ErrDat TEXT CHECK (ErrDat GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    ErrLfn INTEGER,
    ErrPnr VARCHAR(8) CHECK (length(ErrPnr) <= 8),
    ErrEso VARCHAR(5) CHECK (length(ErrEso) <= 5),
    ErrEsa VARCHAR(5) CHECK (length(ErrEsa) <= 5),
    ErrKnz VARCHAR(5) CHECK (length(ErrKnz) <= 5),
    ErrBdt TEXT CHECK (ErrBdt GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
    ErrZtv INTEGER,
    ErrZtb INTEGER,
    ErrFnr INTEGER,
    ErrErf VARCHAR(50) CHECK (length(ErrErf) <= 50),
    ErrJbd VARCHAR(14) CHECK (length(ErrJbd) <= 14),
    ErrJbk VARCHAR(32) CHECK (length(ErrJbk) <= 32)
);
CREATE INDEX IF NOT EXISTS ix_err_group_kind ON Qnd746Err (ErrPlg, ErrKng, ErrBdt);
