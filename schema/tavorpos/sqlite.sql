-- The register's local database TavorPos, SQLite.
-- It holds copies of the account book's base data (filled by the download),
-- the bills saved while the register works without its server, hung bills,
-- the working sale lines and the key tables. Money is REAL, dates are text
-- 'yyyy-MM-dd', date-times text 'yyyy-MM-dd HH:mm:ss.zzz'. Procedures and
-- functions are C++ functions registered with the database layer
-- (docs/schema.md).

-- Copy of the book's options; the server's SetupID arrives as OptionID.
CREATE TABLE AccountSetup (
    OptionID    INTEGER PRIMARY KEY,
    OpTionName  TEXT NOT NULL,
    OptionValue TEXT,
    Memo        TEXT
);
CREATE INDEX AccountSetup_Name ON AccountSetup (upper(OpTionName));

CREATE TABLE AccountState (
    StateID INTEGER PRIMARY KEY DEFAULT 1,
    Status  INTEGER NOT NULL DEFAULT 1,
    Version TEXT
);
INSERT INTO AccountState (StateID, Status, Version) VALUES (1, 1, '9.21');

-- Copies of the book's tables; same columns as there.

-- Salespersons. sign 'T' = still employed.
CREATE TABLE Employee (
    EmployeeID     INTEGER PRIMARY KEY,
    Department     INTEGER,
    EmployeeTypeID INTEGER,
    EmpCode        TEXT NOT NULL,
    Name           TEXT,
    Duty           TEXT,
    Pay            REAL,
    CountMeTH      TEXT,
    Memory         TEXT,
    IsOPERate      TEXT,
    Sex            TEXT,
    IsUpComplete   INTEGER,
    sign           TEXT NOT NULL DEFAULT 'T'
);
CREATE INDEX Employee_EmpCode ON Employee (EmpCode);

-- Cashiers and supervisors. Pass: lower-case hex MD5 of the GBK password.
-- Privilege: 16-byte records (function id LE in bytes 0-3, grant bit 0x10 in byte 12).
-- OperatorGroupType: group ids, each followed by "|", held as bytes like Privilege.
-- IsUse 1 = account disabled.
CREATE TABLE Operator (
    OperatorID        INTEGER PRIMARY KEY,
    OperatorCode      TEXT NOT NULL,
    OperatorName      TEXT,
    Pass              TEXT,
    Privilege         BLOB,
    OperatorGroupType BLOB,
    Descript          TEXT,
    MustChangePass    INTEGER NOT NULL DEFAULT 0,
    IsUse             INTEGER NOT NULL DEFAULT 0,
    CanChangePass     INTEGER NOT NULL DEFAULT 0,
    IsUpComplete      INTEGER,
    SysManager        INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX Operator_Code ON Operator (OperatorCode);

CREATE TABLE OperatorGroupType (
    ID        INTEGER PRIMARY KEY,
    GroupName TEXT,
    Privilege BLOB,
    UserList  BLOB,
    Descript  TEXT
);

-- Shifts.
CREATE TABLE Class (
    ClassID      INTEGER PRIMARY KEY,
    ClassCode    TEXT NOT NULL,
    ClassName    TEXT,
    IsUpComplete INTEGER
);

CREATE TABLE CommodityType (
    CommodityTypeID INTEGER PRIMARY KEY,
    Code            TEXT,
    Name            TEXT,
    ParentID        INTEGER
);

-- Catalogue. Closed 'T' = no longer sold. CostMeansTypeID 1 = not sold by batch.
CREATE TABLE Commodity (
    CommodityID      INTEGER PRIMARY KEY,
    Code             TEXT NOT NULL,
    Abbreviation     TEXT,
    Name             TEXT,
    Kind             INTEGER NOT NULL DEFAULT 3,
    Closed           TEXT NOT NULL DEFAULT 'F',
    CostMeansTypeID  INTEGER NOT NULL DEFAULT 1,
    CostMeansid      INTEGER,
    CommodityTypeID  INTEGER,
    Factory          TEXT,
    Spec             TEXT,
    StorePlace       TEXT,
    PYASSIST         TEXT,
    NameWb           TEXT,
    FactoryPy        TEXT,
    FactoryWb        TEXT,
    APrice           REAL,
    ValidDates       INTEGER,
    PhysicType       TEXT,
    ApprovalNo       TEXT,
    TradeMark        TEXT,
    CUserDefine1     TEXT,
    CUserDefine2     TEXT,
    CUserDefine3     TEXT,
    CUserDefine4     TEXT,
    MedArchivesNo    TEXT,
    MedDosage        TEXT,
    MedCkeckProperty TEXT,
    MedStoreContain  TEXT,
    MedMaintainKind  TEXT,
    MedMaintainDay   INTEGER,
    IsUpComplete     INTEGER
);
CREATE INDEX Commodity_Code ON Commodity (Code);

-- Sale units of a commodity. Rate = base units per unit; WeightCode = the
-- five-character code that scale labels carry.
CREATE TABLE CommodityUnit (
    UnitID       INTEGER PRIMARY KEY,
    CommodityID  INTEGER NOT NULL REFERENCES Commodity (CommodityID) ON DELETE CASCADE,
    UnitName     TEXT,
    Rate         REAL NOT NULL DEFAULT 1,
    BarCode      TEXT,
    WeightCode   TEXT,
    SPrice       REAL,
    VipPrice     REAL,
    PPrice       REAL,
    LPrice1      REAL,
    LPrice2      REAL,
    LPrice3      REAL,
    LPrice4      REAL,
    LPrice5      REAL,
    IsUpComplete INTEGER
);
CREATE INDEX CommodityUnit_Commodity ON CommodityUnit (CommodityID);
CREATE INDEX CommodityUnit_BarCode ON CommodityUnit (BarCode);
CREATE INDEX CommodityUnit_WeightCode ON CommodityUnit (WeightCode);

-- Stock of a commodity in a store.
CREATE TABLE Storehouse (
    CommodityID INTEGER NOT NULL,
    StoreID     INTEGER NOT NULL,
    Storehouse  REAL NOT NULL DEFAULT 0,
    PRIMARY KEY (CommodityID, StoreID)
);

-- Member discount classes.
CREATE TABLE Discount (
    ID           INTEGER PRIMARY KEY,
    Name         TEXT,
    Rate         REAL NOT NULL DEFAULT 1,
    SubJectID    TEXT,
    IsUpComplete INTEGER
);

-- Member cards. ISVALIDIT: 1 or less valid, 2 stopped, 3 lost, 4 lost and replaced.
-- VPassword: lower-case hex MD5 of the GBK card password.
CREATE TABLE VIP (
    VIPID            INTEGER PRIMARY KEY,
    CODE             TEXT NOT NULL,
    NAME             TEXT,
    IDCODE           TEXT,
    APPLYCODE        TEXT,
    ADDRESS          TEXT,
    ZIP              TEXT,
    PHONE            TEXT,
    VIPTYPE          INTEGER NOT NULL DEFAULT 2,
    BUILDDATE        TEXT,
    VALIDITYTO       TEXT,
    LASTPURCHASEDATE TEXT,
    ISVALIDIT        INTEGER NOT NULL DEFAULT 1,
    DiscountID       INTEGER,
    TotalAmount      REAL NOT NULL DEFAULT 0,
    Memo             TEXT,
    CitationBillID   INTEGER,
    IsUpComplete     INTEGER,
    BirthDay         TEXT,
    StoreMoney       REAL NOT NULL DEFAULT 0,
    InitStoreMoney   REAL NOT NULL DEFAULT 0,
    VPassword        TEXT
);
CREATE UNIQUE INDEX VIP_Code ON VIP (CODE);

-- Points deducted from a member.
CREATE TABLE VipDec (
    VipDecID    INTEGER PRIMARY KEY,
    VIPID       INTEGER NOT NULL,
    DecAmount   REAL NOT NULL DEFAULT 0,
    InvoiceDate TEXT,
    Memo        TEXT
);
CREATE INDEX VipDec_VIP ON VipDec (VIPID);

-- Point settings; the first row is used.
CREATE TABLE SetVIPPoint (
    VipRate             REAL,
    VipToMoneyCondition REAL,
    VipToMoneyValue     REAL
);

-- Timed price reductions and their lines. A line is in force when UseFlag is 1
-- and the day lies within StartDate..EndDate.
CREATE TABLE CommodityDiscountount (
    CommodityDiscountOuntID INTEGER PRIMARY KEY,
    Code                    TEXT,
    FilialeID               INTEGER,
    InvoiceDate             TEXT,
    OperatorID              INTEGER,
    Operator                TEXT,
    RatiFierID              INTEGER,
    Flag                    INTEGER,
    PrintStyleID            INTEGER,
    Memo                    TEXT
);

CREATE TABLE CommodityDiscountountDetail (
    CommodityDiscountOuntID INTEGER NOT NULL REFERENCES CommodityDiscountount (CommodityDiscountOuntID) ON DELETE CASCADE,
    ITEMNO                  INTEGER NOT NULL,
    CommodityID             INTEGER NOT NULL,
    UnitID                  INTEGER,
    UnitPrice               REAL,
    Rate                    REAL,
    StartDate               TEXT,
    EndDate                 TEXT,
    UseFlag                 INTEGER NOT NULL DEFAULT 1,
    CitationCount           INTEGER,
    SPRice                  REAL,
    BatchCode               TEXT,
    ValidDate               TEXT,
    BatchNoCitationID       INTEGER,
    ReferItemNo             INTEGER,
    Quantity                REAL,
    Memo                    TEXT,
    PRIMARY KEY (CommodityDiscountOuntID, ITEMNO)
);
CREATE INDEX CommodityDiscountountDetail_Commodity ON CommodityDiscountountDetail (CommodityID);

-- Register bills. returntag: 1 sale, 2 return, negative = hung, -3 test.
-- billid: 0 as the register writes it, -1 when a statement leaves it out.
CREATE TABLE PosComputerBill (
    bilLevelCode TEXT PRIMARY KEY,
    billid       INTEGER NOT NULL DEFAULT -1,
    ComputerNoid INTEGER NOT NULL,
    filialeid    INTEGER,
    StoreID      INTEGER,
    billtime     TEXT NOT NULL,
    OperatorID   INTEGER NOT NULL,
    classid      INTEGER NOT NULL,
    returntag    INTEGER NOT NULL,
    Discountount REAL NOT NULL DEFAULT 1,
    amount       REAL NOT NULL DEFAULT 0,
    VIPID        INTEGER NOT NULL DEFAULT 0,
    EmployeeID   INTEGER,
    flag         TEXT NOT NULL DEFAULT 'T',
    BillUid      TEXT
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
    DetailID     INTEGER PRIMARY KEY AUTOINCREMENT,
    billid       INTEGER NOT NULL DEFAULT -1,
    bilLevelCode TEXT NOT NULL REFERENCES PosComputerBill (bilLevelCode) ON DELETE CASCADE ON UPDATE CASCADE,
    itemno       INTEGER,
    Commodityid  INTEGER NOT NULL,
    UnitID       INTEGER,
    UnitQty      REAL NOT NULL DEFAULT 0,
    UnitPrice    REAL NOT NULL DEFAULT 0,
    amount       REAL NOT NULL DEFAULT 0,
    price        REAL NOT NULL DEFAULT 0,
    Discountount REAL NOT NULL DEFAULT 1,
    BatchCode    TEXT
);
CREATE INDEX PosComputerBillDetail_Bill ON PosComputerBillDetail (bilLevelCode);

-- Payments of a bill. Paytypeid 1 cash, 2 cheque, 3 credit card, 4 stored value.
CREATE TABLE MoneyDetail (
    MoneyDetailID INTEGER PRIMARY KEY AUTOINCREMENT,
    billid        INTEGER NOT NULL DEFAULT -1,
    bilLevelCode  TEXT NOT NULL REFERENCES PosComputerBill (bilLevelCode) ON DELETE CASCADE ON UPDATE CASCADE,
    ItemNO        INTEGER,
    amount        REAL NOT NULL DEFAULT 0,
    Paytypeid     INTEGER NOT NULL DEFAULT 1,
    card          TEXT
);
CREATE INDEX MoneyDetail_Bill ON MoneyDetail (bilLevelCode);

-- Cash put into (incash) or taken out of (outcash) a drawer. id is 0 for every
-- row the registers write, so it is no key.
CREATE TABLE TurnoverCash (
    id          INTEGER NOT NULL DEFAULT 0,
    InvoiceDate TEXT NOT NULL,
    incash      REAL,
    outcash     REAL,
    OperatorID  INTEGER NOT NULL,
    Operator    TEXT,
    CashUid     TEXT
);
CREATE INDEX TurnoverCash_Operator ON TurnoverCash (OperatorID, InvoiceDate);
-- The movement's own identity, a random id given when it is made and carried from a
-- register's database into the book: a movement sent again is known by it. Empty on
-- movements made before; never two movements with one.
CREATE UNIQUE INDEX TurnoverCash_Uid ON TurnoverCash (CashUid);

-- Next key of a table, for ids allocated across registers.
CREATE TABLE KeyValues (
    TableName TEXT PRIMARY KEY,
    KeyValue  INTEGER NOT NULL
);

-- Batches with stock in the register's store, for off-line batch lists.
CREATE TABLE BATCHCODE (
    CommodityID INTEGER NOT NULL,
    BatchCode   TEXT,
    ValidQty    REAL
);
CREATE INDEX BATCHCODE_Commodity ON BATCHCODE (CommodityID);

-- Last bill serial used per day, shift and cashier.
CREATE TABLE MAXBILLNO (
    ClassId     INTEGER NOT NULL,
    OperatorID  INTEGER NOT NULL,
    InvoiceDate TEXT NOT NULL,
    maxno       INTEGER NOT NULL,
    PRIMARY KEY (ClassId, OperatorID, InvoiceDate)
);

-- Working lines of the bill on screen. SEQU repeats after line 101, so the
-- lines carry their own key.
CREATE TABLE SALESTEMPDETAIL (
    LineID       INTEGER PRIMARY KEY AUTOINCREMENT,
    SEQU         INTEGER NOT NULL,
    COMMODITYID  INTEGER,
    CODE         TEXT,
    NAME         TEXT,
    UNITID       INTEGER,
    UNITRATE     REAL,
    UNITNAME     TEXT,
    UNITQTY      REAL,
    UNITPRICE    REAL,
    QUANTITY     REAL,
    SPRICE       REAL,
    DiscountOUNT REAL,
    BATCHCODE    TEXT,
    Factory      TEXT,
    Spec         TEXT,
    ABBREVIATION TEXT,
    TRADEMARK    TEXT,
    APPROVALNO   TEXT,
    PHYSICTYPE   TEXT,
    StorePlace   TEXT
);

-- Known keys: virtual-key code (decimal text) and the name the cashier sees.
CREATE TABLE keysets (
    keymarks TEXT PRIMARY KEY,
    keyname  TEXT NOT NULL
);

-- One row per register function with the key bound to it.
CREATE TABLE KEYSETTING (
    FUNCTIONID           INTEGER PRIMARY KEY,
    FUNCTIONNAME         TEXT,
    KEYDEF               TEXT,
    DEFAULTKEY           TEXT,
    KEYORDER             INTEGER,
    FUNCTIONABBREVIATION TEXT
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
       filialeid, StoreID, substr(billtime, 1, 10) AS InvoiceDate, billtime AS BillTime,
       returntag AS ReturnTag, amount AS Amount, VIPID, EmployeeID
  FROM PosComputerBill;

