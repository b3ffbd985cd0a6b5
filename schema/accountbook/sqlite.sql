-- Account-book database (one per book), SQLite.
-- Money is REAL; days are declared DATE and hold text 'yyyy-MM-dd', date-times
-- are declared TIMESTAMP and hold text 'yyyy-MM-dd HH:mm:ss.zzz' (the declared
-- type gives a column its kind, as PostgreSQL's does). SQLite holds no procedures: each procedure and
-- function of the book is one C++ function registered with the database layer
-- (docs/schema.md lists them with their exact semantics).

-- Options of the book, one row per option.
CREATE TABLE AccountSetup (
    SetupID     INTEGER PRIMARY KEY,
    OpTionName  TEXT NOT NULL,
    OptionValue TEXT,
    Memo        TEXT
);
CREATE UNIQUE INDEX AccountSetup_Name ON AccountSetup (upper(OpTionName));

-- State of the book: enabled for the registers, version, sales period, the stand-alone register's store.
CREATE TABLE AccountState (
    StateID    INTEGER PRIMARY KEY DEFAULT 1,
    Status     INTEGER NOT NULL DEFAULT 0,
    Version    TEXT,
    POSYear    INTEGER,
    POSMon     INTEGER,
    POSStoreID INTEGER NOT NULL DEFAULT 0,
    -- The firm's particulars, as reports print them.
    Address    TEXT,
    LawPerson  TEXT,
    TaxNumber  TEXT,
    Bank       TEXT,
    Accounts   TEXT,
    Phone      TEXT
);

-- Next key of a table, for ids allocated across registers.
CREATE TABLE KeyValues (
    TableName TEXT PRIMARY KEY,
    KeyValue  INTEGER NOT NULL
);

CREATE TABLE FILIALEREG (
    FilialeID INTEGER PRIMARY KEY,
    Code      TEXT,
    Name      TEXT NOT NULL
);

CREATE TABLE Store (
    StoreID   INTEGER PRIMARY KEY,
    Code      TEXT,
    Name      TEXT NOT NULL,
    FilialeID INTEGER
);

-- Tills. MaxLogID 0 = number free, 1 or more = given to a register.
CREATE TABLE ComputerNo (
    ComputerNoID INTEGER PRIMARY KEY,
    Code         TEXT NOT NULL,
    Name         TEXT,
    FilialeID    INTEGER NOT NULL DEFAULT 0,
    StoreID      INTEGER NOT NULL DEFAULT 0,
    Enabled      TEXT NOT NULL DEFAULT 'T',
    MaxLogID     INTEGER NOT NULL DEFAULT 0,
    exitdate     TIMESTAMP
);
CREATE UNIQUE INDEX ComputerNo_Code ON ComputerNo (Code);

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

-- Stock movements; the batch lists read the remaining quantity of each batch.
CREATE TABLE DetailBillFluxion (
    FluxionID         INTEGER PRIMARY KEY AUTOINCREMENT,
    BillKind          INTEGER NOT NULL DEFAULT 0,
    StoreID           INTEGER NOT NULL,
    CommodityID       INTEGER NOT NULL,
    BatchCode         TEXT,
    ValidDate         DATE,
    InvoiceDate       TIMESTAMP NOT NULL,
    InOutFlag         INTEGER NOT NULL DEFAULT 1,
    InQty             REAL NOT NULL DEFAULT 0,
    RefQty            REAL NOT NULL DEFAULT 0,
    BatchNoCitationID INTEGER
);
CREATE INDEX DetailBillFluxion_Commodity ON DetailBillFluxion (CommodityID, StoreID);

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
    BUILDDATE        TIMESTAMP,
    VALIDITYTO       TIMESTAMP,
    LASTPURCHASEDATE TIMESTAMP,
    ISVALIDIT        INTEGER NOT NULL DEFAULT 1,
    DiscountID       INTEGER,
    TotalAmount      REAL NOT NULL DEFAULT 0,
    Memo             TEXT,
    CitationBillID   INTEGER,
    IsUpComplete     INTEGER,
    BirthDay         TIMESTAMP,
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
    InvoiceDate TIMESTAMP,
    Memo        TEXT
);
CREATE INDEX VipDec_VIP ON VipDec (VIPID);

-- Point settings; the first row is used.
CREATE TABLE SetVIPPoint (
    VipRate             REAL,
    VipToMoneyCondition REAL,
    VipToMoneyValue     REAL
);

-- Stored-value movements of member cards (negative = paid from the card).
-- Writers leave VipStoreMoneyID out: the book numbers the movements.
CREATE TABLE VipStoreMoney (
    VipStoreMoneyID INTEGER PRIMARY KEY AUTOINCREMENT,
    VipID           INTEGER NOT NULL,
    StoreAmount     REAL NOT NULL,
    InvoiceDate     TIMESTAMP NOT NULL,
    Memo            TEXT
);
CREATE INDEX VipStoreMoney_VIP ON VipStoreMoney (VipID);

-- ---- Stored value: the book keeps each card's balance --------------------
-- VIP.StoreMoney moves with every movement written, changed or removed, in the
-- same statement; a movement that would leave a card below zero, or that names
-- no card, is refused (STOREDVALUE_REFUSED) and changes nothing. SQLite has one
-- writer at a time, so the check and the debit cannot be overtaken.
CREATE TRIGGER VipStoreMoney_Insert AFTER INSERT ON VipStoreMoney
BEGIN
    SELECT RAISE(ABORT, 'STOREDVALUE_REFUSED: no such card')
     WHERE NOT EXISTS (SELECT 1 FROM VIP WHERE VIPID = NEW.VipID);
    UPDATE VIP SET StoreMoney = round(StoreMoney + NEW.StoreAmount, 4) WHERE VIPID = NEW.VipID;
    SELECT RAISE(ABORT, 'STOREDVALUE_REFUSED: the card holds too little')
     WHERE (SELECT StoreMoney FROM VIP WHERE VIPID = NEW.VipID) < 0;
END;
CREATE TRIGGER VipStoreMoney_Update AFTER UPDATE OF VipID, StoreAmount ON VipStoreMoney
BEGIN
    SELECT RAISE(ABORT, 'STOREDVALUE_REFUSED: no such card')
     WHERE NOT EXISTS (SELECT 1 FROM VIP WHERE VIPID = NEW.VipID);
    UPDATE VIP SET StoreMoney = round(StoreMoney - OLD.StoreAmount, 4) WHERE VIPID = OLD.VipID;
    UPDATE VIP SET StoreMoney = round(StoreMoney + NEW.StoreAmount, 4) WHERE VIPID = NEW.VipID;
    SELECT RAISE(ABORT, 'STOREDVALUE_REFUSED: the card holds too little')
     WHERE (SELECT min(StoreMoney) FROM VIP WHERE VIPID IN (OLD.VipID, NEW.VipID)) < 0;
END;
CREATE TRIGGER VipStoreMoney_Delete AFTER DELETE ON VipStoreMoney
BEGIN
    UPDATE VIP SET StoreMoney = round(StoreMoney - OLD.StoreAmount, 4) WHERE VIPID = OLD.VipID;
    SELECT RAISE(ABORT, 'STOREDVALUE_REFUSED: the card holds too little')
     WHERE (SELECT StoreMoney FROM VIP WHERE VIPID = OLD.VipID) < 0;
END;
-- ---- end of stored value --------------------------------------------------

-- Timed price reductions and their lines. A line is in force when UseFlag is 1
-- and the day lies within StartDate..EndDate.
CREATE TABLE CommodityDiscountount (
    CommodityDiscountOuntID INTEGER PRIMARY KEY,
    Code                    TEXT,
    FilialeID               INTEGER,
    InvoiceDate             TIMESTAMP,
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
    StartDate               TIMESTAMP,
    EndDate                 TIMESTAMP,
    UseFlag                 INTEGER NOT NULL DEFAULT 1,
    CitationCount           INTEGER,
    SPRice                  REAL,
    BatchCode               TEXT,
    ValidDate               TIMESTAMP,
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
    billtime     TIMESTAMP NOT NULL,
    OperatorID   INTEGER NOT NULL,
    classid      INTEGER NOT NULL,
    returntag    INTEGER NOT NULL,
    Discountount REAL NOT NULL DEFAULT 1,
    amount       REAL NOT NULL DEFAULT 0,
    VIPID        INTEGER NOT NULL DEFAULT 0,
    EmployeeID   INTEGER,
    flag         TEXT NOT NULL DEFAULT 'T',
    -- WriterXact: filled on PostgreSQL only, for the registers' row policies
    WriterXact   INTEGER,
    BillUid      TEXT
);
CREATE INDEX PosComputerBill_Serial ON PosComputerBill (ComputerNoid, classid, OperatorID, billtime);
CREATE INDEX PosComputerBill_Time ON PosComputerBill (billtime);
-- A till's bills at one moment: a bill made without a random identity of its own is looked
-- for by its till and time before the upload inserts it, and by the day report and bill list.
CREATE INDEX PosComputerBill_TillTime ON PosComputerBill (ComputerNoid, billtime);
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

-- Cash put into (incash) or taken out of (outcash) a drawer. A register on line
-- writes id 0; a movement saved off line gets its id from KeyValues before the
-- upload, and that id is its key here, so a movement sent twice is refused.
CREATE TABLE TurnoverCash (
    id          INTEGER NOT NULL DEFAULT 0,
    InvoiceDate TIMESTAMP NOT NULL,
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
CREATE UNIQUE INDEX TurnoverCash_Numbered ON TurnoverCash (id) WHERE id <> 0;

-- One row per logged operation.
CREATE TABLE OprateLog (
    LogID        INTEGER PRIMARY KEY AUTOINCREMENT,
    LogTime      TIMESTAMP NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')),
    TYPEID       TEXT,
    APPFORMNAME  TEXT,
    OPERATION    INTEGER,
    RESULTION    TEXT,
    COMPUTERNAME TEXT,
    COMPUTERIP   TEXT,
    COMPUTERUSER TEXT,
    PORTNO       INTEGER,
    LOGUSERNAME  TEXT,
    BILLEVELCODE TEXT
);

-- Report layouts; the server fills Data from the Rpt folder on its first run.
CREATE TABLE PrintStyle (
    PrintStyleID INTEGER PRIMARY KEY,
    Data         BLOB
);

-- One row per saved bill, with the bill's day.
CREATE VIEW PosComputerDateView AS
SELECT bilLevelCode AS Code, billid AS BillID, ComputerNoid, classid AS ClassId, OperatorID,
       filialeid, StoreID, substr(billtime, 1, 10) AS InvoiceDate, billtime AS BillTime,
       returntag AS ReturnTag, amount AS Amount, VIPID, EmployeeID
  FROM PosComputerBill;


-- User reports: one row per saved report (query scheme, workbook image, band layout).
CREATE TABLE MAKEREPORTSQL (
    Query_Id         INTEGER PRIMARY KEY,
    Query_Name       TEXT NOT NULL,
    Create_Date      TIMESTAMP,
    Owner            TEXT,
    PrintStyleData   BLOB,
    ReportFile       BLOB,
    PrintStyleFormat TEXT
);

-- User-report catalogue: view types, data views, their columns and default joins.
CREATE TABLE MAKEMAKEREPORTDATAVIEWTYPE (
    Type_ID   INTEGER PRIMARY KEY,
    Type_Name TEXT NOT NULL
);

CREATE TABLE MAKEREPORTDATAVIEW (
    View_Id   TEXT PRIMARY KEY,
    View_Name TEXT NOT NULL,
    Type_ID   INTEGER NOT NULL DEFAULT 0,
    Visible   INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE MAKEREPORTSELECTFIELD (
    View_Id  TEXT NOT NULL REFERENCES MAKEREPORTDATAVIEW (View_Id) ON DELETE CASCADE,
    CName    TEXT NOT NULL,
    EName    TEXT NOT NULL,
    Order_Id INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (View_Id, CName)
);

CREATE TABLE MAKEREPORTRELATIONS (
    View_ID1 TEXT NOT NULL,
    View_ID2 TEXT NOT NULL,
    JoinType TEXT NOT NULL,
    JoinOn   TEXT NOT NULL,
    PRIMARY KEY (View_ID1, View_ID2)
);

-- "虚拟记录", the view the view chooser offers first under every type: one
-- record and one column, for reports whose cells are all formulas.
CREATE TABLE MakeVantrelReportStyle (
    RecordNo INTEGER NOT NULL PRIMARY KEY CHECK (RecordNo = 1)
);
INSERT INTO MakeVantrelReportStyle (RecordNo) VALUES (1);
INSERT INTO MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) VALUES ('MakeVantrelReportStyle', '虚拟记录', 0, 1);
INSERT INTO MAKEREPORTSELECTFIELD (View_Id, CName, EName, Order_Id) VALUES ('MakeVantrelReportStyle', '记录号', 'RecordNo', 1);

-- Business functions and report context values the report formulas may call by id.
CREATE TABLE MAKEREPORTDEFINDFUNTION (
    Function_Id   INTEGER PRIMARY KEY,
    Function_Name TEXT NOT NULL,
    Class_Name    TEXT,
    Syntax        TEXT,
    Description   TEXT
);

-- The business functions the books ship: one row per figure the report formulas
-- reach by id (202 and 203 compute nothing and are left out).
INSERT INTO MAKEREPORTDEFINDFUNTION (Function_Id, Function_Name, Class_Name, Syntax, Description) VALUES
    (150, '公司名称', '系统函数', '公司名称()', '账套所属公司的名称'),
    (151, '公司地址', '系统函数', '公司地址()', '公司的地址'),
    (152, '法人代表', '系统函数', '法人代表()', '公司的法人代表'),
    (153, '公司税号', '系统函数', '公司税号()', '公司的税号'),
    (154, '开户银行', '系统函数', '开户银行()', '公司的开户银行'),
    (155, '银行账号', '系统函数', '银行账号()', '公司的银行账号'),
    (156, '公司电话', '系统函数', '公司电话()', '公司的联系电话'),
    (157, '本位币', '系统函数', '本位币()', '本位币的名称'),
    (158, '账套名称', '系统函数', '账套名称()', '当前账套的名称'),
    (200, '商品进货订单金额', '进货管理', '商品进货订单金额(<商品编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)商品进货订单的订货金额'),
    (201, '商品进货订单到货金额', '进货管理', '商品进货订单到货金额(<商品编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)商品进货订单已到货的金额'),
    (204, '商品进货金额', '进货管理', '商品进货金额(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的进货金额;单据类型可用逗号分隔多个,空为全部'),
    (205, '商品进货数量', '进货管理', '商品进货数量(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的进货数量(基本单位)'),
    (206, '商品进货税额', '进货管理', '商品进货税额(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的进货税额'),
    (207, '供应商进货订单金额', '进货管理', '供应商进货订单金额(<供应商编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)供应商进货订单的订货金额'),
    (208, '供应商进货订单到货金额', '进货管理', '供应商进货订单到货金额(<供应商编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)供应商进货订单已到货的金额'),
    (211, '供应商进货金额', '进货管理', '供应商进货金额(<供应商编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)供应商的进货金额'),
    (212, '供应商进货税额', '进货管理', '供应商进货税额(<供应商编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)供应商的进货税额'),
    (213, '供应商应付金额', '进货管理', '供应商应付金额(<供应商编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)供应商的应付金额'),
    (214, '供应商未付金额', '进货管理', '供应商未付金额(<供应商编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)供应商应付未付的金额'),
    (215, '供应商期初余额', '进货管理', '供应商期初余额(<供应商编码>,<日期>)', '供应商在该日开始时的余额'),
    (216, '供应商期末余额', '进货管理', '供应商期末余额(<供应商编码>,<日期>)', '供应商在该日结束时的余额'),
    (217, '业务员进货订单金额', '进货管理', '业务员进货订单金额(<业务员>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)业务员进货订单的订货金额;业务员为空值时取没有业务员的订单'),
    (218, '业务员进货订单到货金额', '进货管理', '业务员进货订单到货金额(<业务员>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)业务员进货订单已到货的金额'),
    (221, '业务员进货金额', '进货管理', '业务员进货金额(<业务员>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)业务员的进货金额'),
    (222, '业务员进货税额', '进货管理', '业务员进货税额(<业务员>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)业务员的进货税额'),
    (223, '仓库进货金额', '进货管理', '仓库进货金额(<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)仓库的进货金额'),
    (224, '仓库进货税额', '进货管理', '仓库进货税额(<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)仓库的进货税额'),
    (225, '月进货金额', '进货管理', '月进货金额(<年>,<月>)', '某年某月的进货金额'),
    (226, '月进货税额', '进货管理', '月进货税额(<年>,<月>)', '某年某月的进货税额'),
    (227, '年进货金额', '进货管理', '年进货金额(<年>)', '某年的进货金额'),
    (228, '年进货税额', '进货管理', '年进货税额(<年>)', '某年的进货税额'),
    (300, '商品销售订单金额', '销售管理', '商品销售订单金额(<商品编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)商品销售订单的订货金额'),
    (301, '商品销售订单提货金额', '销售管理', '商品销售订单提货金额(<商品编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)商品销售订单已提货的金额'),
    (302, '商品月初未提订单金额', '销售管理', '商品月初未提订单金额(<商品编码>,<日期>)', '日期所在月份月初商品销售订单未提货的金额'),
    (303, '商品月末未提订单金额', '销售管理', '商品月末未提订单金额(<商品编码>,<日期>)', '日期所在月份月末商品销售订单未提货的金额'),
    (304, '商品销售金额', '销售管理', '商品销售金额(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的销售金额;单据类型可用逗号分隔多个,空为全部'),
    (305, '商品销售数量', '销售管理', '商品销售数量(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的销售数量(基本单位)'),
    (306, '商品销售税额', '销售管理', '商品销售税额(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的销售税额'),
    (307, '商品销售成本', '销售管理', '商品销售成本(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品的销售成本;单据类型只取一种,空为全部'),
    (308, '客户销售订单金额', '销售管理', '客户销售订单金额(<客户编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)客户销售订单的订货金额'),
    (309, '客户销售订单提货金额', '销售管理', '客户销售订单提货金额(<客户编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)客户销售订单已提货的金额'),
    (310, '客户月初未提订单金额', '销售管理', '客户月初未提订单金额(<客户编码>,<日期>)', '日期所在月份月初客户销售订单未提货的金额'),
    (311, '客户月末未提订单金额', '销售管理', '客户月末未提订单金额(<客户编码>,<日期>)', '日期所在月份月末客户销售订单未提货的金额'),
    (312, '客户销售金额', '销售管理', '客户销售金额(<客户编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)客户的销售金额'),
    (313, '客户销售数量', '销售管理', '客户销售数量(<客户编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)客户的销售数量(基本单位)'),
    (314, '客户销售税额', '销售管理', '客户销售税额(<客户编码>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)客户的销售税额'),
    (315, '商品销售成本金额', '销售管理', '商品销售成本金额(<商品编码>,<开始日期>,<结束日期>,<单据类型>)', '同商品销售成本'),
    (316, '客户应收金额', '销售管理', '客户应收金额(<客户编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)客户的应收金额'),
    (317, '客户未收金额', '销售管理', '客户未收金额(<客户编码>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)客户应收未收的金额'),
    (318, '客户期初余额', '销售管理', '客户期初余额(<客户编码>,<日期>)', '客户在该日开始时的余额'),
    (319, '客户期末余额', '销售管理', '客户期末余额(<客户编码>,<日期>)', '客户在该日结束时的余额'),
    (320, '业务员销售订单金额', '销售管理', '业务员销售订单金额(<业务员>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)业务员销售订单的订货金额;业务员为空值时取没有业务员的订单'),
    (321, '业务员销售订单提货金额', '销售管理', '业务员销售订单提货金额(<业务员>,<开始日期>,<结束日期>)', '开始日期至结束日期(含当日)业务员销售订单已提货的金额'),
    (322, '业务员月初未提订单金额', '销售管理', '业务员月初未提订单金额(<业务员>,<日期>)', '日期所在月份月初业务员销售订单未提货的金额'),
    (323, '业务员月末未提订单金额', '销售管理', '业务员月末未提订单金额(<业务员>,<日期>)', '日期所在月份月末业务员销售订单未提货的金额'),
    (324, '业务员销售金额', '销售管理', '业务员销售金额(<业务员>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)业务员的销售金额;业务员为空值时取没有业务员的单据'),
    (325, '业务员销售税额', '销售管理', '业务员销售税额(<业务员>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)业务员的销售税额'),
    (326, '业务员销售成本', '销售管理', '业务员销售成本(<业务员>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)业务员的销售成本;单据类型只取一种,空为全部'),
    (327, '仓库销售金额', '销售管理', '仓库销售金额(<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)仓库的销售金额'),
    (328, '仓库销售税额', '销售管理', '仓库销售税额(<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)仓库的销售税额'),
    (329, '仓库销售成本', '销售管理', '仓库销售成本(<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)仓库的销售成本;单据类型只取一种,空为全部'),
    (330, '月销售金额', '销售管理', '月销售金额(<年>,<月>)', '某年某月的销售金额'),
    (331, '月销售税额', '销售管理', '月销售税额(<年>,<月>)', '某年某月的销售税额'),
    (332, '年销售金额', '销售管理', '年销售金额(<年>)', '某年的销售金额'),
    (333, '年销售税额', '销售管理', '年销售税额(<年>)', '某年的销售税额'),
    (400, '期初库存数量', '仓库管理', '期初库存数量(<商品编码>,<仓库>,<日期>)', '该日开始时商品在仓库的库存数量;仓库为空时取全部仓库'),
    (401, '期末库存数量', '仓库管理', '期末库存数量(<商品编码>,<仓库>,<日期>)', '该日结束时商品在仓库的库存数量'),
    (402, '入库数量', '仓库管理', '入库数量(<商品编码>,<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品在仓库的入库数量;单据类型可用逗号分隔多个,空为全部'),
    (403, '出库数量', '仓库管理', '出库数量(<商品编码>,<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品在仓库的出库数量'),
    (404, '期初库存金额', '仓库管理', '期初库存金额(<商品编码>,<仓库>,<日期>)', '该日开始时商品在仓库的库存金额'),
    (405, '期末库存金额', '仓库管理', '期末库存金额(<商品编码>,<仓库>,<日期>)', '该日结束时商品在仓库的库存金额'),
    (406, '入库金额', '仓库管理', '入库金额(<商品编码>,<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品在仓库的入库金额'),
    (407, '出库金额', '仓库管理', '出库金额(<商品编码>,<仓库>,<开始日期>,<结束日期>,<单据类型>)', '开始日期至结束日期(含当日)商品在仓库的出库金额');

-- Sales bill lines as the report figures read them (one row per bill line,
-- names resolved); ViewSaleDetail is the view the figures query.
CREATE TABLE SaleDetailLine (
    LineID           INTEGER PRIMARY KEY,
    InvoiceDate      TIMESTAMP NOT NULL,
    BillSequenceName TEXT NOT NULL,
    Commodity_Code   TEXT,
    Client_Code      TEXT,
    Exeman_Name      TEXT,
    Store_Name       TEXT,
    CommodityAmt     REAL,
    Base_Qty         REAL,
    TaxAmt           REAL,
    Base_APrice      REAL
);
CREATE INDEX SaleDetailLine_Date ON SaleDetailLine (InvoiceDate);
-- A figure filters one of these and a range of days.
CREATE INDEX SaleDetailLine_Commodity ON SaleDetailLine (Commodity_Code, InvoiceDate);
CREATE INDEX SaleDetailLine_Client ON SaleDetailLine (Client_Code, InvoiceDate);
CREATE INDEX SaleDetailLine_Salesman ON SaleDetailLine (Exeman_Name, InvoiceDate);
CREATE INDEX SaleDetailLine_Store ON SaleDetailLine (Store_Name, InvoiceDate);
CREATE VIEW ViewSaleDetail AS
    SELECT InvoiceDate, BillSequenceName, Commodity_Code, Client_Code, Exeman_Name, Store_Name,
           CommodityAmt, Base_Qty, TaxAmt, Base_APrice
      FROM SaleDetailLine;

-- Stock movements of bill lines into and out of stores, for the report figures.
CREATE TABLE StockMovementLine (
    LineID           INTEGER PRIMARY KEY,
    InvoiceDate      TIMESTAMP NOT NULL,
    BillSequenceName TEXT NOT NULL,
    Commodity_Code   TEXT,
    Store_Name       TEXT,
    Base_InQty       REAL,
    Base_OutQty      REAL,
    InAmt            REAL,
    OutAmt           REAL
);
CREATE INDEX StockMovementLine_Date ON StockMovementLine (InvoiceDate);
CREATE INDEX StockMovementLine_Commodity ON StockMovementLine (Commodity_Code, InvoiceDate);
CREATE INDEX StockMovementLine_Store ON StockMovementLine (Store_Name, InvoiceDate);
CREATE VIEW ViewInvInout AS
    SELECT InvoiceDate, BillSequenceName, Commodity_Code, Store_Name,
           Base_InQty, Base_OutQty, InAmt, OutAmt
      FROM StockMovementLine;

-- Purchase bill lines as the report figures read them; the view keeps the
-- name the report definitions use (PurchaseDeatilView).
CREATE TABLE PurchaseDetailLine (
    LineID           INTEGER PRIMARY KEY,
    InvoiceDate      TIMESTAMP NOT NULL,
    BillSequenceName TEXT NOT NULL,
    Commodity_Code   TEXT,
    Vendor_Code      TEXT,
    Exeman_Name      TEXT,
    Store_Name       TEXT,
    CommodityAmt     REAL,
    Base_Qty         REAL,
    TaxAmt           REAL
);
CREATE INDEX PurchaseDetailLine_Date ON PurchaseDetailLine (InvoiceDate);
CREATE INDEX PurchaseDetailLine_Commodity ON PurchaseDetailLine (Commodity_Code, InvoiceDate);
CREATE INDEX PurchaseDetailLine_Vendor ON PurchaseDetailLine (Vendor_Code, InvoiceDate);
CREATE INDEX PurchaseDetailLine_Salesman ON PurchaseDetailLine (Exeman_Name, InvoiceDate);
CREATE INDEX PurchaseDetailLine_Store ON PurchaseDetailLine (Store_Name, InvoiceDate);
CREATE VIEW PurchaseDeatilView AS
    SELECT InvoiceDate, BillSequenceName, Commodity_Code, Vendor_Code, Exeman_Name, Store_Name,
           CommodityAmt, Base_Qty, TaxAmt
      FROM PurchaseDetailLine;

-- Clients and vendors: what they owe (Balance) less what they paid ahead.
CREATE TABLE Client (
    ClientID INTEGER PRIMARY KEY,
    Code     TEXT NOT NULL,
    Name     TEXT,
    Balance      REAL NOT NULL DEFAULT 0,
    PrepayAmount REAL NOT NULL DEFAULT 0
);
CREATE TABLE Vendor (
    VendorID INTEGER PRIMARY KEY,
    Code     TEXT NOT NULL,
    Name     TEXT,
    Balance      REAL NOT NULL DEFAULT 0,
    PrepayAmount REAL NOT NULL DEFAULT 0
);

-- Sales orders: ordered and taken quantities per line; SellManID may be null.
CREATE TABLE SalesOrder (
    SalesOrderID INTEGER PRIMARY KEY,
    ClientID     INTEGER NOT NULL,
    SellManID    INTEGER,
    InvoiceDate  TIMESTAMP NOT NULL
);
CREATE TABLE SalesOrderDetail (
    SalesOrderDetailID INTEGER PRIMARY KEY,
    SalesOrderID       INTEGER NOT NULL REFERENCES SalesOrder (SalesOrderID),
    CommodityID        INTEGER NOT NULL,
    Quantity           REAL NOT NULL DEFAULT 0,
    TakeQty            REAL NOT NULL DEFAULT 0,
    Price              REAL NOT NULL DEFAULT 0
);
CREATE INDEX SalesOrderDetail_Order ON SalesOrderDetail (SalesOrderID);

-- Purchase orders: ordered and received quantities per line.
CREATE TABLE PurchaseOrder (
    OrderID     INTEGER PRIMARY KEY,
    VendorID    INTEGER NOT NULL,
    SellManID   INTEGER,
    InvoiceDate TIMESTAMP NOT NULL
);
CREATE TABLE PurchaseOrderDetail (
    PurchaseOrderDetailID INTEGER PRIMARY KEY,
    OrderID               INTEGER NOT NULL REFERENCES PurchaseOrder (OrderID),
    CommodityID           INTEGER NOT NULL,
    Quantity              REAL NOT NULL DEFAULT 0,
    RCVDQty               REAL NOT NULL DEFAULT 0,
    Price                 REAL NOT NULL DEFAULT 0
);
CREATE INDEX PurchaseOrderDetail_Order ON PurchaseOrderDetail (OrderID);

-- Receivables of clients and payables to vendors; ISPC/ISPP is the entry's kind.
CREATE TABLE AccountReceivable (
    AccountReceivableID INTEGER PRIMARY KEY,
    ClientID            INTEGER NOT NULL,
    InvoiceDate         TIMESTAMP NOT NULL,
    Amount              REAL,
    FactAmount          REAL,
    ISPC                INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE Pay (
    PayID       INTEGER PRIMARY KEY,
    VendorID    INTEGER NOT NULL,
    InvoiceDate TIMESTAMP NOT NULL,
    Amount      REAL,
    FactAmount  REAL,
    ISPP        INTEGER NOT NULL DEFAULT 0
);

-- Bill headers the balances are rolled back over: sales invoices and client
-- returns, receipts from vendors and returns to them. BackMoney 'F': not refunded.
CREATE TABLE SaleInvoice (
    SaleInvoiceId INTEGER PRIMARY KEY,
    ClientID      INTEGER NOT NULL,
    InvoiceDate   TIMESTAMP NOT NULL,
    TotalAmt      REAL
);
CREATE TABLE Return (
    ReturnId    INTEGER PRIMARY KEY,
    ClientID    INTEGER NOT NULL,
    InvoiceDate TIMESTAMP NOT NULL,
    TotalAmt    REAL,
    BackMoney   TEXT NOT NULL DEFAULT 'F'
);
CREATE TABLE Recieved (
    RecievedID  INTEGER PRIMARY KEY,
    VendorID    INTEGER NOT NULL,
    InvoiceDate TIMESTAMP NOT NULL,
    TotalAmt    REAL
);
CREATE TABLE PurchaseBackMaster (
    PurchaseBackMasterId INTEGER PRIMARY KEY,
    VendorID             INTEGER NOT NULL,
    InvoiceDate          TIMESTAMP NOT NULL,
    TotalAmt             REAL,
    BackMoney            TEXT NOT NULL DEFAULT 'F'
);
