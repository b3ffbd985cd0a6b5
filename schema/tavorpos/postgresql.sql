-- The register's local database TavorPos, PostgreSQL.
-- It holds copies of the account book's base data (filled by the download),
-- the bills saved while the register works without its server, hung bills,
-- the working sale lines and the key tables. Identifiers are unquoted on
-- purpose (they fold to lower case); procedures and functions live in schema
-- dbo, which is on the database's search path.

CREATE SCHEMA IF NOT EXISTS dbo;
SET search_path = public, dbo;
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = public, dbo', current_database()); END $$;

-- Copy of the book's options; the server's SetupID arrives as OptionID.
CREATE TABLE AccountSetup (
    OptionID    integer PRIMARY KEY,
    OpTionName  varchar(50) NOT NULL,
    OptionValue varchar(255),
    Memo        varchar(255)
);
CREATE INDEX AccountSetup_Name ON AccountSetup (upper(OpTionName));

CREATE TABLE AccountState (
    StateID integer PRIMARY KEY DEFAULT 1,
    Status  integer NOT NULL DEFAULT 1,
    Version varchar(20)
);
INSERT INTO AccountState (StateID, Status, Version) VALUES (1, 1, '9.21');

-- Copies of the book's tables; same columns as there.

-- Salespersons. sign 'T' = still employed.
CREATE TABLE Employee (
    EmployeeID     integer PRIMARY KEY,
    Department     integer,
    EmployeeTypeID integer,
    EmpCode        varchar(20) NOT NULL,
    Name           varchar(40),
    Duty           varchar(40),
    Pay            numeric(19,4),
    CountMeTH      varchar(20),
    Memory         varchar(255),
    IsOPERate      varchar(1),
    Sex            varchar(2),
    IsUpComplete   integer,
    sign           varchar(1) NOT NULL DEFAULT 'T'
);
CREATE INDEX Employee_EmpCode ON Employee (EmpCode);

-- Cashiers and supervisors. Pass: lower-case hex MD5 of the GBK password.
-- Privilege: 16-byte records (function id LE in bytes 0-3, grant bit 0x10 in byte 12).
-- OperatorGroupType: group ids, each followed by "|", held as bytes like Privilege.
-- IsUse 1 = account disabled.
CREATE TABLE Operator (
    OperatorID        integer PRIMARY KEY,
    OperatorCode      varchar(20) NOT NULL,
    OperatorName      varchar(40),
    Pass              varchar(32),
    Privilege         bytea,
    OperatorGroupType bytea,
    Descript          varchar(255),
    MustChangePass    integer NOT NULL DEFAULT 0,
    IsUse             integer NOT NULL DEFAULT 0,
    CanChangePass     integer NOT NULL DEFAULT 0,
    IsUpComplete      integer,
    SysManager        integer NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX Operator_Code ON Operator (OperatorCode);

CREATE TABLE OperatorGroupType (
    ID        integer PRIMARY KEY,
    GroupName varchar(40),
    Privilege bytea,
    UserList  bytea,
    Descript  varchar(255)
);

-- Shifts.
CREATE TABLE Class (
    ClassID      integer PRIMARY KEY,
    ClassCode    varchar(10) NOT NULL,
    ClassName    varchar(40),
    IsUpComplete integer
);

CREATE TABLE CommodityType (
    CommodityTypeID integer PRIMARY KEY,
    Code            varchar(20),
    Name            varchar(50),
    ParentID        integer
);

-- Catalogue. Closed 'T' = no longer sold. CostMeansTypeID 1 = not sold by batch.
CREATE TABLE Commodity (
    CommodityID      integer PRIMARY KEY,
    Code             varchar(20) NOT NULL,
    Abbreviation     varchar(50),
    Name             varchar(100),
    Kind             integer NOT NULL DEFAULT 3,
    Closed           varchar(1) NOT NULL DEFAULT 'F',
    CostMeansTypeID  integer NOT NULL DEFAULT 1,
    CostMeansid      integer,
    CommodityTypeID  integer,
    Factory          varchar(100),
    Spec             varchar(50),
    StorePlace       varchar(50),
    PYASSIST         varchar(50),
    NameWb           varchar(50),
    FactoryPy        varchar(50),
    FactoryWb        varchar(50),
    APrice           numeric(19,4),
    ValidDates       integer,
    PhysicType       varchar(50),
    ApprovalNo       varchar(50),
    TradeMark        varchar(50),
    CUserDefine1     varchar(50),
    CUserDefine2     varchar(50),
    CUserDefine3     varchar(50),
    CUserDefine4     varchar(50),
    MedArchivesNo    varchar(50),
    MedDosage        varchar(50),
    MedCkeckProperty varchar(50),
    MedStoreContain  varchar(50),
    MedMaintainKind  varchar(50),
    MedMaintainDay   integer,
    IsUpComplete     integer
);
CREATE INDEX Commodity_Code ON Commodity (Code);

-- Sale units of a commodity. Rate = base units per unit; WeightCode = the
-- five-character code that scale labels carry.
CREATE TABLE CommodityUnit (
    UnitID       integer PRIMARY KEY,
    CommodityID  integer NOT NULL REFERENCES Commodity (CommodityID) ON DELETE CASCADE,
    UnitName     varchar(10),
    Rate         double precision NOT NULL DEFAULT 1,
    BarCode      varchar(30),
    WeightCode   varchar(10),
    SPrice       numeric(19,4),
    VipPrice     numeric(19,4),
    PPrice       numeric(19,4),
    LPrice1      numeric(19,4),
    LPrice2      numeric(19,4),
    LPrice3      numeric(19,4),
    LPrice4      numeric(19,4),
    LPrice5      numeric(19,4),
    IsUpComplete integer
);
CREATE INDEX CommodityUnit_Commodity ON CommodityUnit (CommodityID);
CREATE INDEX CommodityUnit_BarCode ON CommodityUnit (BarCode);
CREATE INDEX CommodityUnit_WeightCode ON CommodityUnit (WeightCode);

-- Stock of a commodity in a store.
CREATE TABLE Storehouse (
    CommodityID integer NOT NULL,
    StoreID     integer NOT NULL,
    Storehouse  double precision NOT NULL DEFAULT 0,
    PRIMARY KEY (CommodityID, StoreID)
);

-- Member discount classes.
CREATE TABLE Discount (
    ID           integer PRIMARY KEY,
    Name         varchar(40),
    Rate         double precision NOT NULL DEFAULT 1,
    SubJectID    varchar(20),
    IsUpComplete integer
);

-- Member cards. ISVALIDIT: 1 or less valid, 2 stopped, 3 lost, 4 lost and replaced.
-- VPassword: lower-case hex MD5 of the GBK card password.
CREATE TABLE VIP (
    VIPID            integer PRIMARY KEY,
    CODE             varchar(30) NOT NULL,
    NAME             varchar(40),
    IDCODE           varchar(30),
    APPLYCODE        varchar(30),
    ADDRESS          varchar(100),
    ZIP              varchar(10),
    PHONE            varchar(30),
    VIPTYPE          integer NOT NULL DEFAULT 2,
    BUILDDATE        timestamp(3),
    VALIDITYTO       timestamp(3),
    LASTPURCHASEDATE timestamp(3),
    ISVALIDIT        integer NOT NULL DEFAULT 1,
    DiscountID       integer,
    TotalAmount      numeric(19,4) NOT NULL DEFAULT 0,
    Memo             varchar(255),
    CitationBillID   integer,
    IsUpComplete     integer,
    BirthDay         timestamp(3),
    StoreMoney       numeric(19,4) NOT NULL DEFAULT 0,
    InitStoreMoney   numeric(19,4) NOT NULL DEFAULT 0,
    VPassword        varchar(32)
);
CREATE UNIQUE INDEX VIP_Code ON VIP (CODE);

-- Points deducted from a member.
CREATE TABLE VipDec (
    VipDecID    integer PRIMARY KEY,
    VIPID       integer NOT NULL,
    DecAmount   numeric(19,4) NOT NULL DEFAULT 0,
    InvoiceDate timestamp(3),
    Memo        varchar(255)
);
CREATE INDEX VipDec_VIP ON VipDec (VIPID);

-- Point settings; the first row is used.
CREATE TABLE SetVIPPoint (
    VipRate             double precision,
    VipToMoneyCondition double precision,
    VipToMoneyValue     double precision
);

-- Timed price reductions and their lines. A line is in force when UseFlag is 1
-- and the day lies within StartDate..EndDate.
CREATE TABLE CommodityDiscountount (
    CommodityDiscountOuntID integer PRIMARY KEY,
    Code                    varchar(20),
    FilialeID               integer,
    InvoiceDate             timestamp(3),
    OperatorID              integer,
    Operator                varchar(40),
    RatiFierID              integer,
    Flag                    integer,
    PrintStyleID            integer,
    Memo                    varchar(255)
);

CREATE TABLE CommodityDiscountountDetail (
    CommodityDiscountOuntID integer NOT NULL REFERENCES CommodityDiscountount (CommodityDiscountOuntID) ON DELETE CASCADE,
    ITEMNO                  integer NOT NULL,
    CommodityID             integer NOT NULL,
    UnitID                  integer,
    UnitPrice               numeric(19,4),
    Rate                    double precision,
    StartDate               timestamp(3),
    EndDate                 timestamp(3),
    UseFlag                 integer NOT NULL DEFAULT 1,
    CitationCount           integer,
    SPRice                  numeric(19,4),
    BatchCode               varchar(25),
    ValidDate               timestamp(3),
    BatchNoCitationID       integer,
    ReferItemNo             integer,
    Quantity                double precision,
    Memo                    varchar(255),
    PRIMARY KEY (CommodityDiscountOuntID, ITEMNO)
);
CREATE INDEX CommodityDiscountountDetail_Commodity ON CommodityDiscountountDetail (CommodityID);

-- Register bills. returntag: 1 sale, 2 return, negative = hung, -3 test.
-- billid: 0 as the register writes it, -1 when a statement leaves it out.
CREATE TABLE PosComputerBill (
    bilLevelCode varchar(20) PRIMARY KEY,
    billid       integer NOT NULL DEFAULT -1,
    ComputerNoid integer NOT NULL,
    filialeid    integer,
    StoreID      integer,
    billtime     timestamp(3) NOT NULL,
    OperatorID   integer NOT NULL,
    classid      integer NOT NULL,
    returntag    integer NOT NULL,
    Discountount double precision NOT NULL DEFAULT 1,
    amount       numeric(19,4) NOT NULL DEFAULT 0,
    VIPID        integer NOT NULL DEFAULT 0,
    EmployeeID   integer,
    flag         varchar(1) NOT NULL DEFAULT 'T',
    BillUid      varchar(36)
);
CREATE INDEX PosComputerBill_Serial ON PosComputerBill (ComputerNoid, classid, OperatorID, billtime);
CREATE INDEX PosComputerBill_Time ON PosComputerBill (billtime);
-- The bill's own identity, random, given when the bill is made and carried from the
-- register's database into the book: after a lost answer the bill is known by it. Empty
-- on bills made before; never two bills with one.
CREATE UNIQUE INDEX PosComputerBill_Uid ON PosComputerBill (BillUid);

-- Lines follow their bill (delete and change of code). itemno repeats after
-- line 101, so lines carry their own key. amount = quantity in base units,
-- price = price per base unit.
CREATE TABLE PosComputerBillDetail (
    DetailID     integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    billid       integer NOT NULL DEFAULT -1,
    bilLevelCode varchar(20) NOT NULL REFERENCES PosComputerBill (bilLevelCode) ON DELETE CASCADE ON UPDATE CASCADE,
    itemno       integer,
    Commodityid  integer NOT NULL,
    UnitID       integer,
    UnitQty      double precision NOT NULL DEFAULT 0,
    UnitPrice    numeric(19,4) NOT NULL DEFAULT 0,
    amount       double precision NOT NULL DEFAULT 0,
    price        numeric(19,4) NOT NULL DEFAULT 0,
    Discountount double precision NOT NULL DEFAULT 1,
    BatchCode    varchar(25)
);
CREATE INDEX PosComputerBillDetail_Bill ON PosComputerBillDetail (bilLevelCode);

-- Payments of a bill. Paytypeid 1 cash, 2 cheque, 3 credit card, 4 stored value.
CREATE TABLE MoneyDetail (
    MoneyDetailID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    billid        integer NOT NULL DEFAULT -1,
    bilLevelCode  varchar(20) NOT NULL REFERENCES PosComputerBill (bilLevelCode) ON DELETE CASCADE ON UPDATE CASCADE,
    ItemNO        integer,
    amount        numeric(19,4) NOT NULL DEFAULT 0,
    Paytypeid     integer NOT NULL DEFAULT 1,
    card          varchar(30)
);
CREATE INDEX MoneyDetail_Bill ON MoneyDetail (bilLevelCode);

-- Cash put into (incash) or taken out of (outcash) a drawer. id is 0 for every
-- row the registers write, so it is no key.
CREATE TABLE TurnoverCash (
    id          integer NOT NULL DEFAULT 0,
    InvoiceDate timestamp(3) NOT NULL,
    incash      numeric(19,4),
    outcash     numeric(19,4),
    OperatorID  integer NOT NULL,
    Operator    varchar(40),
    CashUid     varchar(36)
);
CREATE INDEX TurnoverCash_Operator ON TurnoverCash (OperatorID, InvoiceDate);
-- The movement's own identity, a random id given when it is made and carried from a
-- register's database into the book: a movement sent again is known by it. Empty on
-- movements made before; never two movements with one.
CREATE UNIQUE INDEX TurnoverCash_Uid ON TurnoverCash (CashUid);

-- Next key of a table, for ids allocated across registers.
CREATE TABLE KeyValues (
    TableName varchar(128) PRIMARY KEY,
    KeyValue  integer NOT NULL
);

-- Batches with stock in the register's store, for off-line batch lists.
CREATE TABLE BATCHCODE (
    CommodityID integer NOT NULL,
    BatchCode   varchar(25),
    ValidQty    double precision
);
CREATE INDEX BATCHCODE_Commodity ON BATCHCODE (CommodityID);

-- Last bill serial used per day, shift and cashier.
CREATE TABLE MAXBILLNO (
    ClassId     integer NOT NULL,
    OperatorID  integer NOT NULL,
    InvoiceDate date NOT NULL,
    maxno       integer NOT NULL,
    PRIMARY KEY (ClassId, OperatorID, InvoiceDate)
);

-- Working lines of the bill on screen. SEQU repeats after line 101, so the
-- lines carry their own key.
CREATE TABLE SALESTEMPDETAIL (
    LineID       serial PRIMARY KEY, -- a default the data layer sees, so the grid can append
    SEQU         integer NOT NULL,
    COMMODITYID  integer,
    CODE         varchar(20),
    NAME         varchar(100),
    UNITID       integer,
    UNITRATE     double precision,
    UNITNAME     varchar(10),
    UNITQTY      double precision,
    UNITPRICE    double precision,
    QUANTITY     double precision,
    SPRICE       double precision,
    DiscountOUNT double precision,
    BATCHCODE    varchar(25),
    Factory      varchar(100),
    Spec         varchar(50),
    ABBREVIATION varchar(50),
    TRADEMARK    varchar(50),
    APPROVALNO   varchar(50),
    PHYSICTYPE   varchar(50),
    StorePlace   varchar(50)
);

-- Known keys: virtual-key code (decimal text) and the name the cashier sees.
CREATE TABLE keysets (
    keymarks varchar(10) PRIMARY KEY,
    keyname  varchar(15) NOT NULL
);

-- One row per register function with the key bound to it.
CREATE TABLE KEYSETTING (
    FUNCTIONID           integer PRIMARY KEY,
    FUNCTIONNAME         varchar(30),
    KEYDEF               varchar(15),
    DEFAULTKEY           varchar(20),
    KEYORDER             smallint,
    FUNCTIONABBREVIATION varchar(10)
);

-- Shipped key binding. Letters are used after a backslash in the input line.
INSERT INTO keysets (keymarks, keyname) VALUES
    ('112', 'F1'), ('113', 'F2'), ('114', 'F3'), ('115', 'F4'), ('116', 'F5'), ('117', 'F6'),
    ('118', 'F7'), ('119', 'F8'), ('120', 'F9'), ('121', 'F10'), ('122', 'F11'), ('123', 'F12'),
    ('107', '+'), ('106', '*'), ('109', '-'), ('111', '/'),
    ('46', 'Del'), ('45', 'Ins'), ('36', 'Home'), ('35', 'End'),
    ('65', 'A'), ('69', 'E'), ('71', 'G'), ('72', 'H'), ('74', 'J'), ('75', 'K'), ('77', 'M'),
    ('79', 'O'), ('80', 'P'), ('81', 'Q'), ('83', 'S'), ('84', 'T'), ('87', 'W'), ('88', 'X'), ('89', 'Y');

INSERT INTO KEYSETTING (FUNCTIONID, FUNCTIONNAME, KEYDEF, DEFAULTKEY, KEYORDER, FUNCTIONABBREVIATION) VALUES
    (11, '现金收款', '+', '+', 1, '现金'),
    (16, '数量', '*', '*', 2, '数量'),
    (14, '单品删除', 'Del', 'Del', 3, '删除'),
    (15, '全部删除', '-', '-', 4, '全删'),
    (13, '信用卡', '/', '/', 5, '信用卡'),
    (12, '支票收款', 'Ins', 'Ins', 6, '支票'),
    (1, '帮助', 'F1', 'F1', 7, '帮助'),
    (2, '单品折扣', 'F2', 'F2', 8, '单折'),
    (3, '全单折扣', 'F3', 'F3', 9, '全折'),
    (5, '储值卡', 'F4', 'F4', 10, '储值卡'),
    (38, '会员卡', 'F5', 'F5', 11, '会员卡'),
    (34, '挂单', 'F6', 'F6', 12, '挂单'),
    (35, '解挂单', 'F7', 'F7', 13, '解挂'),
    (29, '查询单据', 'F8', 'F8', 14, '查单'),
    (18, '退货处理', 'F9', 'F9', 15, '退货'),
    (20, '换班', 'F10', 'F10', 16, '换班'),
    (19, '锁机', 'F11', 'F11', 17, '锁机'),
    (21, '显示金额', 'F12', 'F12', 18, '金额'),
    (9, '找零入款', 'Home', 'Home', 19, '入款'),
    (10, '金额出款', 'End', 'End', 20, '出款'),
    (40, '优惠金额', 'Y', 'Y', 21, '优惠金额'),
    (41, '单价优惠', 'J', 'J', 22, '单价优惠'),
    (45, '单笔优惠', 'K', 'K', 23, '单笔优惠'),
    (42, '营业员', 'E', 'E', 24, '营业员'),
    (23, '打开钱箱', 'Q', 'Q', 25, '钱箱'),
    (25, '功能选择', 'G', 'G', 26, '功能'),
    (43, '今天销售统计', 'T', 'T', 27, '今日销售'),
    (44, '修改单号', 'H', 'H', 28, '改单号'),
    (17, '修改密码', 'M', 'M', 29, '改密码'),
    (30, '按键设置', 'A', 'A', 30, '按键设置'),
    (31, '系统设置', 'S', 'S', 31, '系统设置'),
    (36, '硬件设置', 'W', 'W', 32, '硬件设置'),
    (32, '打印方式', 'P', 'P', 33, '打印方式'),
    (37, '打印开关', 'O', 'O', 34, '打印开关'),
    (39, '小票定制', 'X', 'X', 35, '小票定制');

-- One row per saved bill, with the bill's day.
CREATE VIEW PosComputerDateView AS
SELECT bilLevelCode AS Code, billid AS BillID, ComputerNoid, classid AS ClassId, OperatorID,
       filialeid, StoreID, CAST(billtime AS date) AS InvoiceDate, billtime AS BillTime,
       returntag AS ReturnTag, amount AS Amount, VIPID, EmployeeID
  FROM PosComputerBill;

-- Rounds to cents as the programs' TruncateCurrency: the value is taken to four
-- decimals, the fourth is dropped, the third rounds half away from zero. NaN, an
-- infinity or a value beyond what money holds (2^63 ten-thousandths) gives NULL.
CREATE FUNCTION dbo.CriterionTruncateCurrency(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN $1 = 'NaN' OR abs($1) >= 922337203685477.5808 THEN NULL
                ELSE CAST(sign($1) * (trunc(trunc(round(abs($1), 4) * 1000) / 10)
                            + CASE WHEN mod(trunc(round(abs($1), 4) * 1000), 10) >= 5 THEN 1 ELSE 0 END) / 100
                     AS numeric(19,4)) END
$$;
CREATE FUNCTION dbo.CriterionTruncateCurrency(v double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN $1 = 'NaN' OR abs($1) >= 922337203685477.5808 THEN NULL
                ELSE dbo.CriterionTruncateCurrency(CAST($1 AS numeric)) END
$$;

CREATE FUNCTION dbo.FetchSystemTime(OUT SYSTEMTIME timestamp(3))
LANGUAGE sql AS $$ SELECT CAST(localtimestamp AS timestamp(3)) $$;

-- Next key of a table: atomic under concurrent callers (row lock of the upsert).
CREATE FUNCTION dbo.FetchKeyValue(TableName varchar, OUT R_KeyValue integer)
LANGUAGE sql AS $$
    INSERT INTO KeyValues (TableName, KeyValue) VALUES (upper($1), 1)
    ON CONFLICT (TableName) DO UPDATE SET KeyValue = KeyValues.KeyValue + 1
    RETURNING KeyValue
$$;

-- Sellable matches of a code: bar code or commodity code (weighed 'F'), scale
-- code (weighed 'T'). DiscountPRICE is the lowest timed reduction in force on
-- the day, 0 when none. A reduction by rate is the price times the rate as its
-- shortest decimal (the text of a double), rounded once to four decimals, halves
-- away from zero: the registers' own product, on SQLite too (RatePrice).
-- The few matched unit ids drive look-ups by primary key whatever the table
-- statistics say: each lateral subquery with OFFSET 0 stays a nested loop, so a
-- fresh book without statistics is not planned as a scan of every unit.
CREATE FUNCTION dbo.FetchCommmodityData(code varchar, weighed varchar, today date)
RETURNS TABLE (CommodityID integer, UNITID integer, CommodityCode varchar, COMMODITYNAME varchar,
               Abbreviation varchar, CommoditySpec varchar, APPROVALNO varchar, TRADEMARK varchar,
               PHYSICTYPE varchar, UNITNAME varchar, UNITRATE double precision, Factory varchar,
               StorePlace varchar, MedArchivesNo varchar, CostMeansTypeID integer,
               UnitPRICE numeric, VIPPRICE numeric, DiscountPRICE numeric)
LANGUAGE sql STABLE AS $$
    SELECT G.CommodityID, U.UnitID, G.Code, G.Name, G.Abbreviation, G.Spec, G.ApprovalNo, G.TradeMark,
           G.PhysicType, U.UnitName, U.Rate, G.Factory, G.StorePlace, G.MedArchivesNo, G.CostMeansTypeID,
           COALESCE(U.SPrice, 0), COALESCE(U.VipPrice, 0),
           COALESCE((SELECT MIN(CASE WHEN D.UnitPrice > 0 THEN D.UnitPrice
                                     ELSE CASE WHEN abs(D.Rate) < 'Infinity'
                                               THEN round(round(COALESCE(U.SPrice, 0), 4)
                                                          * CAST(CAST(D.Rate AS text) AS numeric), 4) END END)
                       FROM CommodityDiscountountDetail D
                      WHERE D.CommodityID = G.CommodityID
                        AND (D.UnitID IS NULL OR D.UnitID = U.UnitID)
                        AND D.UseFlag = 1
                        AND (D.StartDate IS NULL OR CAST(D.StartDate AS date) <= $3)
                        AND (D.EndDate IS NULL OR CAST(D.EndDate AS date) >= $3)), 0)
      -- One indexed branch per way of matching; UNION takes each unit once.
      FROM (SELECT W.UnitID FROM CommodityUnit W WHERE $2 = 'T' AND W.WeightCode = $1
            UNION
            SELECT B.UnitID FROM CommodityUnit B WHERE $2 <> 'T' AND B.BarCode = $1
            UNION
            SELECT C.UnitID
              FROM Commodity GC
             CROSS JOIN LATERAL (SELECT C1.UnitID FROM CommodityUnit C1
                                  WHERE C1.CommodityID = GC.CommodityID OFFSET 0) C
             WHERE $2 <> 'T' AND GC.Code = $1) M
     CROSS JOIN LATERAL (SELECT * FROM CommodityUnit U1 WHERE U1.UnitID = M.UnitID OFFSET 0) U
     CROSS JOIN LATERAL (SELECT * FROM Commodity G1 WHERE G1.CommodityID = U.CommodityID OFFSET 0) G
     WHERE COALESCE(G.Closed, 'F') <> 'T'
     ORDER BY G.Code, U.Rate, U.UnitID
$$;

-- Bill codes with their commodity names. 0 all bills, 1 bills not hung, 2 hung bills.
CREATE FUNCTION dbo.FetchCodeAndCommodity(kind integer)
RETURNS TABLE (BILLEVELCODE varchar, ALLNAMES varchar)
LANGUAGE sql STABLE AS $$
    SELECT B.bilLevelCode,
           CAST(left(COALESCE((SELECT string_agg(COALESCE(G.Name, G.Abbreviation, ''), ',' ORDER BY D.itemno, D.DetailID)
                                 FROM PosComputerBillDetail D
                                 LEFT JOIN Commodity G ON G.CommodityID = D.Commodityid
                                WHERE D.bilLevelCode = B.bilLevelCode), ''), 255) AS varchar)
      FROM PosComputerBill B
     WHERE $1 = 0 OR ($1 = 1 AND B.returntag > 0) OR ($1 = 2 AND B.returntag < 0)
     ORDER BY B.bilLevelCode
$$;

-- Local data waiting: 0 any (bills of every kind and cash movements),
-- 1 bills to upload (returntag > 0), 2 hung bills (returntag < 0).
CREATE FUNCTION dbo.FETCHRECORDCOUNT(FLT integer, OUT TOTALCOUNT integer)
LANGUAGE sql STABLE AS $$
    SELECT CAST(CASE $1
                WHEN 0 THEN (SELECT count(*) FROM PosComputerBill) + (SELECT count(*) FROM TurnoverCash)
                WHEN 1 THEN (SELECT count(*) FROM PosComputerBill WHERE returntag > 0)
                WHEN 2 THEN (SELECT count(*) FROM PosComputerBill WHERE returntag < 0)
                ELSE 0 END AS integer)
$$;

-- Deletes the hung bills; lines and payments follow by cascade. Returns the number of bills.
CREATE FUNCTION dbo.HANGEDDELETE() RETURNS integer
LANGUAGE sql AS $$
    WITH gone AS (DELETE FROM PosComputerBill WHERE returntag < 0 RETURNING 1)
    SELECT CAST(count(*) AS integer) FROM gone
$$;

-- Stores the last serial of a day, shift and cashier.
CREATE FUNCTION dbo.FETCHMAXNO(InvoiceDate timestamp, ClassID integer, OperatorID integer, MaxNo integer) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO MAXBILLNO (ClassId, OperatorID, InvoiceDate, maxno) VALUES ($2, $3, CAST($1 AS date), $4)
    ON CONFLICT (ClassId, OperatorID, InvoiceDate) DO UPDATE SET maxno = EXCLUDED.maxno
$$;

CREATE FUNCTION dbo.INSERT_UPGKEY(KEYMARKS varchar, KEYNAME varchar) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO keysets (keymarks, keyname) VALUES ($1, $2)
$$;
