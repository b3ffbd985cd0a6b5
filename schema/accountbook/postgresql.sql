-- Account-book database (one per book), PostgreSQL.
-- Identifiers are unquoted on purpose: they fold to lower case, so statements
-- written in any letter case find them. Tables live in schema public; the
-- procedures and functions live in schema dbo, which is on the database's
-- search path, so both "dbo.X(...)" and "X(...)" resolve.

CREATE SCHEMA IF NOT EXISTS dbo;
SET search_path = public, dbo;
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = public, dbo', current_database()); END $$;

-- Options of the book, one row per option.
CREATE TABLE AccountSetup (
    SetupID     integer PRIMARY KEY,
    OpTionName  varchar(50) NOT NULL,
    OptionValue varchar(255),
    Memo        varchar(255)
);
CREATE UNIQUE INDEX AccountSetup_Name ON AccountSetup (upper(OpTionName));

-- State of the book: enabled for the registers, version, sales period, the stand-alone register's store.
CREATE TABLE AccountState (
    StateID    integer PRIMARY KEY DEFAULT 1,
    Status     integer NOT NULL DEFAULT 0,
    Version    varchar(20),
    POSYear    integer,
    POSMon     integer,
    POSStoreID integer NOT NULL DEFAULT 0,
    -- The firm's particulars, as reports print them.
    Address    varchar(100),
    LawPerson  varchar(100),
    TaxNumber  varchar(100),
    Bank       varchar(100),
    Accounts   varchar(100),
    Phone      varchar(100)
);

-- Next key of a table, for ids allocated across registers.
CREATE TABLE KeyValues (
    TableName varchar(128) PRIMARY KEY,
    KeyValue  integer NOT NULL
);

CREATE TABLE FILIALEREG (
    FilialeID integer PRIMARY KEY,
    Code      varchar(20),
    Name      varchar(50) NOT NULL
);

CREATE TABLE Store (
    StoreID   integer PRIMARY KEY,
    Code      varchar(20),
    Name      varchar(50) NOT NULL,
    FilialeID integer
);

-- Tills. MaxLogID 0 = number free, 1 or more = given to a register.
CREATE TABLE ComputerNo (
    ComputerNoID integer PRIMARY KEY,
    Code         varchar(10) NOT NULL,
    Name         varchar(50),
    FilialeID    integer NOT NULL DEFAULT 0,
    StoreID      integer NOT NULL DEFAULT 0,
    Enabled      varchar(1) NOT NULL DEFAULT 'T',
    MaxLogID     integer NOT NULL DEFAULT 0,
    exitdate     timestamp(3)
);
CREATE UNIQUE INDEX ComputerNo_Code ON ComputerNo (Code);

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

-- Stock movements; the batch lists read the remaining quantity of each batch.
CREATE TABLE DetailBillFluxion (
    FluxionID         integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    BillKind          integer NOT NULL DEFAULT 0,
    StoreID           integer NOT NULL,
    CommodityID       integer NOT NULL,
    BatchCode         varchar(25),
    ValidDate         date,
    InvoiceDate       timestamp(3) NOT NULL,
    InOutFlag         integer NOT NULL DEFAULT 1,
    InQty             double precision NOT NULL DEFAULT 0,
    RefQty            double precision NOT NULL DEFAULT 0,
    BatchNoCitationID integer
);
CREATE INDEX DetailBillFluxion_Commodity ON DetailBillFluxion (CommodityID, StoreID);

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

-- Stored-value movements of member cards (negative = paid from the card).
-- Writers leave VipStoreMoneyID out: the book numbers the movements (an
-- identity needs no right on its sequence, so a role that may only insert can).
CREATE TABLE VipStoreMoney (
    VipStoreMoneyID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    VipID           integer NOT NULL,
    StoreAmount     numeric(19,4) NOT NULL,
    InvoiceDate     timestamp(3) NOT NULL,
    Memo            varchar(255)
);
CREATE INDEX VipStoreMoney_VIP ON VipStoreMoney (VipID);

-- ---- Stored value: the book keeps each card's balance --------------------
-- VIP.StoreMoney moves with every movement written, changed or removed, in the
-- same statement and under the VIP row's lock, so a second register spending
-- the same card waits and then sees the first one's debit. A movement that
-- would leave a card below zero, or that names no card, is refused
-- (STOREDVALUE_REFUSED) and changes nothing. The registers may insert
-- movements but not update VIP: the function runs as its owner, on a fixed
-- search path. It is a trigger function, so nobody can call it directly.
CREATE FUNCTION dbo.VipStoreMoneyKeepBalance() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    balance numeric(19,4);
BEGIN
    IF TG_OP <> 'INSERT' THEN
        UPDATE public.VIP SET StoreMoney = StoreMoney - OLD.StoreAmount
         WHERE VIPID = OLD.VipID RETURNING StoreMoney INTO balance;
        -- A change on one card is judged by where it ends, below.
        IF balance < 0 AND (TG_OP = 'DELETE' OR OLD.VipID <> NEW.VipID) THEN
            RAISE EXCEPTION 'STOREDVALUE_REFUSED: card % would hold %', OLD.VipID, balance;
        END IF;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        UPDATE public.VIP SET StoreMoney = StoreMoney + NEW.StoreAmount
         WHERE VIPID = NEW.VipID RETURNING StoreMoney INTO balance;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'STOREDVALUE_REFUSED: no card %', NEW.VipID;
        END IF;
        IF balance < 0 THEN
            RAISE EXCEPTION 'STOREDVALUE_REFUSED: card % would hold %', NEW.VipID, balance;
        END IF;
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION dbo.VipStoreMoneyKeepBalance() FROM PUBLIC;
CREATE TRIGGER VipStoreMoney_Balance AFTER INSERT OR DELETE OR UPDATE OF VipID, StoreAmount ON VipStoreMoney
    FOR EACH ROW EXECUTE FUNCTION dbo.VipStoreMoneyKeepBalance();
-- ---- end of stored value --------------------------------------------------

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
    WriterXact   xid8,
    BillUid      varchar(36)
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
-- The top-level transaction that wrote the bill, whole (64 bits): the
-- registers' row policies add lines and payments only to a bill of their own
-- transaction, also when it was written inside a savepoint. Whatever the
-- statement says, the owner's trigger sets it.
CREATE FUNCTION dbo.PosComputerBillStampWriter() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    NEW.WriterXact := pg_current_xact_id();
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION dbo.PosComputerBillStampWriter() FROM PUBLIC;
CREATE TRIGGER PosComputerBill_Writer BEFORE INSERT ON PosComputerBill
    FOR EACH ROW EXECUTE FUNCTION dbo.PosComputerBillStampWriter();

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

-- Cash put into (incash) or taken out of (outcash) a drawer. A register on line
-- writes id 0; a movement saved off line gets its id from KeyValues before the
-- upload, and that id is its key here, so a movement sent twice is refused.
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
CREATE UNIQUE INDEX TurnoverCash_Numbered ON TurnoverCash (id) WHERE id <> 0;

-- One row per logged operation.
CREATE TABLE OprateLog (
    LogID        integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    LogTime      timestamp(3) NOT NULL DEFAULT localtimestamp(3),
    TYPEID       varchar(1),
    APPFORMNAME  varchar(100),
    OPERATION    integer,
    RESULTION    varchar(1),
    COMPUTERNAME varchar(64),
    COMPUTERIP   varchar(40),
    COMPUTERUSER varchar(64),
    PORTNO       integer,
    LOGUSERNAME  varchar(40),
    BILLEVELCODE varchar(40)
);

-- Report layouts; the server fills Data from the Rpt folder on its first run.
CREATE TABLE PrintStyle (
    PrintStyleID integer PRIMARY KEY,
    Data         bytea
);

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

-- User reports: one row per saved report (query scheme, workbook image, band layout).
CREATE TABLE MAKEREPORTSQL (
    Query_Id         integer PRIMARY KEY,
    Query_Name       varchar(80) NOT NULL,
    Create_Date      timestamp(3),
    Owner            varchar(20),
    PrintStyleData   bytea,
    ReportFile       bytea,
    PrintStyleFormat varchar
);

-- User-report catalogue: view types, data views, their columns and default joins.
CREATE TABLE MAKEMAKEREPORTDATAVIEWTYPE (
    Type_ID   integer PRIMARY KEY,
    Type_Name varchar(40) NOT NULL
);

CREATE TABLE MAKEREPORTDATAVIEW (
    View_Id   varchar(60) PRIMARY KEY,
    View_Name varchar(60) NOT NULL,
    Type_ID   integer NOT NULL DEFAULT 0,
    Visible   integer NOT NULL DEFAULT 1
);

CREATE TABLE MAKEREPORTSELECTFIELD (
    View_Id  varchar(60) NOT NULL REFERENCES MAKEREPORTDATAVIEW (View_Id) ON DELETE CASCADE,
    CName    varchar(60) NOT NULL,
    EName    varchar(60) NOT NULL,
    Order_Id integer NOT NULL DEFAULT 0,
    PRIMARY KEY (View_Id, CName)
);

CREATE TABLE MAKEREPORTRELATIONS (
    View_ID1 varchar(60) NOT NULL,
    View_ID2 varchar(60) NOT NULL,
    JoinType varchar(10) NOT NULL,
    JoinOn   varchar NOT NULL,
    PRIMARY KEY (View_ID1, View_ID2)
);

-- "虚拟记录", the view the view chooser offers first under every type: one
-- record and one column, for reports whose cells are all formulas.
CREATE TABLE MakeVantrelReportStyle (
    RecordNo integer NOT NULL PRIMARY KEY CHECK (RecordNo = 1)
);
INSERT INTO MakeVantrelReportStyle (RecordNo) VALUES (1);
INSERT INTO MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) VALUES ('MakeVantrelReportStyle', '虚拟记录', 0, 1);
INSERT INTO MAKEREPORTSELECTFIELD (View_Id, CName, EName, Order_Id) VALUES ('MakeVantrelReportStyle', '记录号', 'RecordNo', 1);

-- Report functions: begin
-- The functions report expressions call, each rule written once (SQLite
-- registers the same in C++: userreport/sql/reportfunctions.cpp), and the
-- account book's own comparison and date-choice functions. A book made before
-- gets this block as it stands (corelink/reportbookfunctions.h,
-- scripts/setup-postgres), so every statement here replaces what it makes.
-- Bodies are single SQL expressions, so that PostgreSQL writes a call over a
-- column into the statement; the argument kinds are told apart by overloads
-- when the statement is planned, never by reading a value through its text.

-- What a function that wants a number, a count, a date or a text reads
-- (userreport/sql/argumenttext.h): a number as it is, a double as its decimal
-- of 15 significant digits (the cast keeps as many), a text by the pattern.
CREATE OR REPLACE FUNCTION dbo.NumberOf(x text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 COLLATE "C" ~ '^ *[+-]?(?:[0-9]+(?:[.][0-9]*|,(?:[0-9]?[0-9]?|[0-9][0-9][0-9][0-9]+))?|[.][0-9]+|,(?:[0-9][0-9]?|[0-9][0-9][0-9][0-9]+))(?:[eE][+-]?[0-9][0-9]?)? *$'
                THEN CASE WHEN LENGTH($1) < 200 OR ABS(CAST(REPLACE($1, ',', '.') AS numeric)) <= 1.7976931348623157e308
                          THEN CAST(REPLACE($1, ',', '.') AS numeric) END END
$$;
CREATE OR REPLACE FUNCTION dbo.NumberOf(x numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION dbo.NumberOf(x double precision) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(NULLIF(NULLIF(NULLIF($1, 'Infinity'), '-Infinity'), 'NaN') AS numeric) $$;
CREATE OR REPLACE FUNCTION dbo.NumberOf(x bigint) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS numeric) $$;
CREATE OR REPLACE FUNCTION dbo.NumberOf(x integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS numeric) $$;
-- A date, a truth value: no number.
CREATE OR REPLACE FUNCTION dbo.NumberOf(x anyelement) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(NULL AS numeric) $$;

-- The number without its fraction, NULL beyond what a 32-bit count holds.
CREATE OR REPLACE FUNCTION dbo.CountOf(x numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CAST(NULLIF(NULLIF(LEAST(GREATEST(TRUNC($1), -2147483648), 2147483648), 2147483648), -2147483648) AS integer)
$$;
CREATE OR REPLACE FUNCTION dbo.CountOf(x integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF($1, -2147483648) $$;
CREATE OR REPLACE FUNCTION dbo.CountOf(x bigint) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.CountOf(CAST($1 AS numeric)) $$;
CREATE OR REPLACE FUNCTION dbo.CountOf(x double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.CountOf(dbo.NumberOf($1)) $$;
CREATE OR REPLACE FUNCTION dbo.CountOf(x text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.CountOf(dbo.NumberOf($1)) $$;
CREATE OR REPLACE FUNCTION dbo.CountOf(x anyelement) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(NULL AS integer) $$;

-- The number without its fraction (toward 0), NULL beyond 64 bits: a cast to INT.
CREATE OR REPLACE FUNCTION dbo.WholeOf(x numeric) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CAST(CASE WHEN TRUNC($1) BETWEEN -9223372036854775808 AND 9223372036854775807 THEN TRUNC($1) END AS bigint)
$$;

-- A date text by the report's one date reader (userreport/sql/reportdate.h):
-- the pattern's parts, a real day and time of day, else NULL. Nothing here can
-- stop a statement, not even when PostgreSQL computes a call over constants.
CREATE OR REPLACE FUNCTION dbo.DateFromParts(y integer, m integer, d integer, h integer, mi integer, s integer, ms integer)
RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 >= 1 AND $2 BETWEEN 1 AND 12 AND $3 >= 1
                     AND $3 <= CASE WHEN $2 IN (4, 6, 9, 11) THEN 30 WHEN $2 <> 2 THEN 31
                                    WHEN $1 % 4 = 0 AND $1 % 100 <> 0 OR $1 % 400 = 0 THEN 29 ELSE 28 END
                     AND $4 < 24 AND $5 < 60 AND $6 < 60
                THEN MAKE_TIMESTAMP($1, $2, $3, $4, $5, $6 + $7 / 1000.0) END
$$;
-- A year-first date keeps one separator throughout.
CREATE OR REPLACE FUNCTION dbo.DateOfParts(p text[]) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p[1] IS NULL OR p[2] = p[4]
                THEN dbo.DateFromParts(CAST(COALESCE(p[1], p[8]) AS integer), CAST(COALESCE(p[3], p[6]) AS integer),
                                       CAST(COALESCE(p[5], p[7]) AS integer), CAST(COALESCE(p[9], '0') AS integer),
                                       CAST(COALESCE(p[10], '0') AS integer), CAST(COALESCE(p[11], '0') AS integer),
                                       CAST(RPAD(COALESCE(p[12], ''), 3, '0') AS integer)) END
$$;
CREATE OR REPLACE FUNCTION dbo.DateOf(x text) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.DateOfParts(REGEXP_MATCH($1 COLLATE "C", '^[[:space:]]*(?:([0-9][0-9][0-9][0-9])([-/.])([0-9][0-9]?)([-/.])([0-9][0-9]?)|([0-9][0-9]?)/([0-9][0-9]?)/([0-9][0-9][0-9][0-9]))(?:(?: +|T)([0-9][0-9]?):([0-9][0-9])(?::([0-9][0-9])(?:[.]([0-9][0-9]?[0-9]?))?)?)?[[:space:]]*$'))
$$;
CREATE OR REPLACE FUNCTION dbo.DateOf(x timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION dbo.DateOf(x date) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS timestamp) $$;
CREATE OR REPLACE FUNCTION dbo.DateOf(x anyelement) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(NULL AS timestamp) $$;

-- A number's text: 15 significant digits, no trailing zeros, no exponent.
CREATE OR REPLACE FUNCTION dbo.TextOf(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION dbo.TextOf(x numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 = 0 THEN '0'
                ELSE CAST(TRIM_SCALE(ROUND($1, 14 - CAST(FLOOR(LOG(ABS($1))) AS integer))) AS text) END
$$;
CREATE OR REPLACE FUNCTION dbo.TextOf(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.TextOf(dbo.NumberOf($1)) $$;
CREATE OR REPLACE FUNCTION dbo.TextOf(x bigint) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS text) $$;
CREATE OR REPLACE FUNCTION dbo.TextOf(x integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS text) $$;
CREATE OR REPLACE FUNCTION dbo.TextOf(x anyelement) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST($1 AS text) $$;

-- Capitals and small letters by the simple case mapping (userreport/sql/simplecase.h),
-- whatever the cluster's locale or the column's collation: under "C" UPPER
-- and LOWER change ASCII alone, and TRANSLATE takes the rest. TRANSLATE's cost
-- grows with its table's length times the text's, so the table is the
-- narrowest that holds every mapped letter the text has: the first range
-- test the text passes picks it (Latin-1, Latin, Greek and Cyrillic, Latin
-- with Vietnamese, else all), ranges one per 256 code points. The mapping is
-- in PL/pgSQL, so that a call over another call reads its argument once.
CREATE OR REPLACE FUNCTION dbo.UpperMapped(x text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN CASE WHEN x COLLATE "C" !~ '[µ-ÿā-ǿȁ-ʞͅ-ϻа-ӿԁ-ֆა-ჿᏸ-ᏽᲀ-ᲈᵹ-ᶎḁ-ỿἀ-ῳⅎ-ↄⓐ-ⓩⰰ-ⳳⴀ-ⴭꙁ-ꚛꜣ-ꟶꭓ-ꮿａ-ｚ𐐨-𐓻𐖗-𐖼𐳀-𐳲𑣀-𑣟𖹠-𖹿𞤢-𞥃]' THEN x
                WHEN x COLLATE "C" !~ '[ā-ǿȁ-ʞͅ-ϻа-ӿԁ-ֆა-ჿᏸ-ᏽᲀ-ᲈᵹ-ᶎḁ-ỿἀ-ῳⅎ-ↄⓐ-ⓩⰰ-ⳳⴀ-ⴭꙁ-ꚛꜣ-ꟶꭓ-ꮿａ-ｚ𐐨-𐓻𐖗-𐖼𐳀-𐳲𑣀-𑣟𖹠-𖹿𞤢-𞥃]'
                THEN TRANSLATE(x, 'µàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ',
                                  'ΜÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸ')
                WHEN x COLLATE "C" !~ '[ͅ-ϻа-ӿԁ-ֆა-ჿᏸ-ᏽᲀ-ᲈᵹ-ᶎḁ-ỿἀ-ῳⅎ-ↄⓐ-ⓩⰰ-ⳳⴀ-ⴭꙁ-ꚛꜣ-ꟶꭓ-ꮿａ-ｚ𐐨-𐓻𐖗-𐖼𐳀-𐳲𑣀-𑣟𖹠-𖹿𞤢-𞥃]'
                THEN TRANSLATE(x, 'µàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżžſƀƃƅƈƌƒƕƙƚƞơƣƥƨƭưƴƶƹƽƿǅǆǈǉǋǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǲǳǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȣȥȧȩȫȭȯȱȳȼȿɀɂɇɉɋɍɏɐɑɒɓɔɖɗəɛɜɠɡɣɥɦɨɩɪɫɬɯɱɲɵɽʀʂʃʇʈʉʊʋʌʒʝʞ',
                                  'ΜÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮIĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŹŻŽSɃƂƄƇƋƑǶƘȽȠƠƢƤƧƬƯƳƵƸƼǷǄǄǇǇǊǊǍǏǑǓǕǗǙǛƎǞǠǢǤǦǨǪǬǮǱǱǴǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȢȤȦȨȪȬȮȰȲȻⱾⱿɁɆɈɊɌɎⱯⱭⱰƁƆƉƊƏƐꞫƓꞬƔꞍꞪƗƖꞮⱢꞭƜⱮƝƟⱤƦꟅƩꞱƮɄƱƲɅƷꞲꞰ')
                WHEN x COLLATE "C" !~ '[µ-ÿā-ǿȁ-ʞა-ჿᏸ-ᏽᲀ-ᲈᵹ-ᶎḁ-ỿἀ-ῳⅎ-ↄⓐ-ⓩⰰ-ⳳⴀ-ⴭꙁ-ꚛꜣ-ꟶꭓ-ꮿａ-ｚ𐐨-𐓻𐖗-𐖼𐳀-𐳲𑣀-𑣟𖹠-𖹿𞤢-𞥃]'
                THEN TRANSLATE(x, 'ͅͱͳͷͻͼͽάέήίαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώϐϑϕϖϗϙϛϝϟϡϣϥϧϩϫϭϯϰϱϲϳϵϸϻабвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӂӄӆӈӊӌӎӏӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯաբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆ',
                                  'ΙͰͲͶϽϾϿΆΈΉΊΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΣΤΥΦΧΨΩΪΫΌΎΏΒΘΦΠϏϘϚϜϞϠϢϤϦϨϪϬϮΚΡϹͿΕϷϺАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӁӃӅӇӉӋӍӀӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾԀԂԄԆԈԊԌԎԐԒԔԖԘԚԜԞԠԢԤԦԨԪԬԮԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖ')
                WHEN x COLLATE "C" !~ '[ͅ-ϻа-ӿԁ-ֆა-ჿᏸ-ᏽᲀ-ᲈᵹ-ᶎἀ-ῳⅎ-ↄⓐ-ⓩⰰ-ⳳⴀ-ⴭꙁ-ꚛꜣ-ꟶꭓ-ꮿａ-ｚ𐐨-𐓻𐖗-𐖼𐳀-𐳲𑣀-𑣟𖹠-𖹿𞤢-𞥃]'
                THEN TRANSLATE(x, 'µàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżžſƀƃƅƈƌƒƕƙƚƞơƣƥƨƭưƴƶƹƽƿǅǆǈǉǋǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǲǳǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȣȥȧȩȫȭȯȱȳȼȿɀɂɇɉɋɍɏɐɑɒɓɔɖɗəɛɜɠɡɣɥɦɨɩɪɫɬɯɱɲɵɽʀʂʃʇʈʉʊʋʌʒʝʞḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕẛạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹỻỽỿ',
                                  'ΜÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮIĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŹŻŽSɃƂƄƇƋƑǶƘȽȠƠƢƤƧƬƯƳƵƸƼǷǄǄǇǇǊǊǍǏǑǓǕǗǙǛƎǞǠǢǤǦǨǪǬǮǱǱǴǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȢȤȦȨȪȬȮȰȲȻⱾⱿɁɆɈɊɌɎⱯⱭⱰƁƆƉƊƏƐꞫƓꞬƔꞍꞪƗƖꞮⱢꞭƜⱮƝƟⱤƦꟅƩꞱƮɄƱƲɅƷꞲꞰḀḂḄḆḈḊḌḎḐḒḔḖḘḚḜḞḠḢḤḦḨḪḬḮḰḲḴḶḸḺḼḾṀṂṄṆṈṊṌṎṐṒṔṖṘṚṜṞṠṢṤṦṨṪṬṮṰṲṴṶṸṺṼṾẀẂẄẆẈẊẌẎẐẒẔṠẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸỺỼỾ')
                ELSE TRANSLATE(x, 'µàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįıĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżžſƀƃƅƈƌƒƕƙƚƞơƣƥƨƭưƴƶƹƽƿǅǆǈǉǋǌǎǐǒǔǖǘǚǜǝǟǡǣǥǧǩǫǭǯǲǳǵǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟȣȥȧȩȫȭȯȱȳȼȿɀɂɇɉɋɍɏɐɑɒɓɔɖɗəɛɜɠɡɣɥɦɨɩɪɫɬɯɱɲɵɽʀʂʃʇʈʉʊʋʌʒʝʞͅͱͳͷͻͼͽάέήίαβγδεζηθικλμνξοπρςστυφχψωϊϋόύώϐϑϕϖϗϙϛϝϟϡϣϥϧϩϫϭϯϰϱϲϳϵϸϻабвгдежзийклмнопрстуфхцчшщъыьэюяѐёђѓєѕіїјљњћќѝўџѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӂӄӆӈӊӌӎӏӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯաբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆაბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰჱჲჳჴჵჶჷჸჹჺჽჾჿᏸᏹᏺᏻᏼᏽᲀᲁᲂᲃᲄᲅᲆᲇᲈᵹᵽᶎḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕẛạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹỻỽỿἀἁἂἃἄἅἆἇἐἑἒἓἔἕἠἡἢἣἤἥἦἧἰἱἲἳἴἵἶἷὀὁὂὃὄὅὑὓὕὗὠὡὢὣὤὥὦὧὰάὲέὴήὶίὸόὺύὼώᾀᾁᾂᾃᾄᾅᾆᾇᾐᾑᾒᾓᾔᾕᾖᾗᾠᾡᾢᾣᾤᾥᾦᾧᾰᾱᾳιῃῐῑῠῡῥῳⅎⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅺⅻⅼⅽⅾⅿↄⓐⓑⓒⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧⓨⓩⰰⰱⰲⰳⰴⰵⰶⰷⰸⰹⰺⰻⰼⰽⰾⰿⱀⱁⱂⱃⱄⱅⱆⱇⱈⱉⱊⱋⱌⱍⱎⱏⱐⱑⱒⱓⱔⱕⱖⱗⱘⱙⱚⱛⱜⱝⱞⱟⱡⱥⱦⱨⱪⱬⱳⱶⲁⲃⲅⲇⲉⲋⲍⲏⲑⲓⲕⲗⲙⲛⲝⲟⲡⲣⲥⲧⲩⲫⲭⲯⲱⲳⲵⲷⲹⲻⲽⲿⳁⳃⳅⳇⳉⳋⳍⳏⳑⳓⳕⳗⳙⳛⳝⳟⳡⳣⳬⳮⳳⴀⴁⴂⴃⴄⴅⴆⴇⴈⴉⴊⴋⴌⴍⴎⴏⴐⴑⴒⴓⴔⴕⴖⴗⴘⴙⴚⴛⴜⴝⴞⴟⴠⴡⴢⴣⴤⴥⴧⴭꙁꙃꙅꙇꙉꙋꙍꙏꙑꙓꙕꙗꙙꙛꙝꙟꙡꙣꙥꙧꙩꙫꙭꚁꚃꚅꚇꚉꚋꚍꚏꚑꚓꚕꚗꚙꚛꜣꜥꜧꜩꜫꜭꜯꜳꜵꜷꜹꜻꜽꜿꝁꝃꝅꝇꝉꝋꝍꝏꝑꝓꝕꝗꝙꝛꝝꝟꝡꝣꝥꝧꝩꝫꝭꝯꝺꝼꝿꞁꞃꞅꞇꞌꞑꞓꞔꞗꞙꞛꞝꞟꞡꞣꞥꞧꞩꞵꞷꞹꞻꞽꞿꟁꟃꟈꟊꟑꟗꟙꟶꭓꭰꭱꭲꭳꭴꭵꭶꭷꭸꭹꭺꭻꭼꭽꭾꭿꮀꮁꮂꮃꮄꮅꮆꮇꮈꮉꮊꮋꮌꮍꮎꮏꮐꮑꮒꮓꮔꮕꮖꮗꮘꮙꮚꮛꮜꮝꮞꮟꮠꮡꮢꮣꮤꮥꮦꮧꮨꮩꮪꮫꮬꮭꮮꮯꮰꮱꮲꮳꮴꮵꮶꮷꮸꮹꮺꮻꮼꮽꮾꮿａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ𐐨𐐩𐐪𐐫𐐬𐐭𐐮𐐯𐐰𐐱𐐲𐐳𐐴𐐵𐐶𐐷𐐸𐐹𐐺𐐻𐐼𐐽𐐾𐐿𐑀𐑁𐑂𐑃𐑄𐑅𐑆𐑇𐑈𐑉𐑊𐑋𐑌𐑍𐑎𐑏𐓘𐓙𐓚𐓛𐓜𐓝𐓞𐓟𐓠𐓡𐓢𐓣𐓤𐓥𐓦𐓧𐓨𐓩𐓪𐓫𐓬𐓭𐓮𐓯𐓰𐓱𐓲𐓳𐓴𐓵𐓶𐓷𐓸𐓹𐓺𐓻𐖗𐖘𐖙𐖚𐖛𐖜𐖝𐖞𐖟𐖠𐖡𐖣𐖤𐖥𐖦𐖧𐖨𐖩𐖪𐖫𐖬𐖭𐖮𐖯𐖰𐖱𐖳𐖴𐖵𐖶𐖷𐖸𐖹𐖻𐖼𐳀𐳁𐳂𐳃𐳄𐳅𐳆𐳇𐳈𐳉𐳊𐳋𐳌𐳍𐳎𐳏𐳐𐳑𐳒𐳓𐳔𐳕𐳖𐳗𐳘𐳙𐳚𐳛𐳜𐳝𐳞𐳟𐳠𐳡𐳢𐳣𐳤𐳥𐳦𐳧𐳨𐳩𐳪𐳫𐳬𐳭𐳮𐳯𐳰𐳱𐳲𑣀𑣁𑣂𑣃𑣄𑣅𑣆𑣇𑣈𑣉𑣊𑣋𑣌𑣍𑣎𑣏𑣐𑣑𑣒𑣓𑣔𑣕𑣖𑣗𑣘𑣙𑣚𑣛𑣜𑣝𑣞𑣟𖹠𖹡𖹢𖹣𖹤𖹥𖹦𖹧𖹨𖹩𖹪𖹫𖹬𖹭𖹮𖹯𖹰𖹱𖹲𖹳𖹴𖹵𖹶𖹷𖹸𖹹𖹺𖹻𖹼𖹽𖹾𖹿𞤢𞤣𞤤𞤥𞤦𞤧𞤨𞤩𞤪𞤫𞤬𞤭𞤮𞤯𞤰𞤱𞤲𞤳𞤴𞤵𞤶𞤷𞤸𞤹𞤺𞤻𞤼𞤽𞤾𞤿𞥀𞥁𞥂𞥃',
                                  'ΜÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮIĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŹŻŽSɃƂƄƇƋƑǶƘȽȠƠƢƤƧƬƯƳƵƸƼǷǄǄǇǇǊǊǍǏǑǓǕǗǙǛƎǞǠǢǤǦǨǪǬǮǱǱǴǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȢȤȦȨȪȬȮȰȲȻⱾⱿɁɆɈɊɌɎⱯⱭⱰƁƆƉƊƏƐꞫƓꞬƔꞍꞪƗƖꞮⱢꞭƜⱮƝƟⱤƦꟅƩꞱƮɄƱƲɅƷꞲꞰΙͰͲͶϽϾϿΆΈΉΊΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΣΤΥΦΧΨΩΪΫΌΎΏΒΘΦΠϏϘϚϜϞϠϢϤϦϨϪϬϮΚΡϹͿΕϷϺАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӁӃӅӇӉӋӍӀӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾԀԂԄԆԈԊԌԎԐԒԔԖԘԚԜԞԠԢԤԦԨԪԬԮԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖᲐᲑᲒᲓᲔᲕᲖᲗᲘᲙᲚᲛᲜᲝᲞᲟᲠᲡᲢᲣᲤᲥᲦᲧᲨᲩᲪᲫᲬᲭᲮᲯᲰᲱᲲᲳᲴᲵᲶᲷᲸᲹᲺᲽᲾᲿᏰᏱᏲᏳᏴᏵВДОСТТЪѢꙊꝽⱣꟆḀḂḄḆḈḊḌḎḐḒḔḖḘḚḜḞḠḢḤḦḨḪḬḮḰḲḴḶḸḺḼḾṀṂṄṆṈṊṌṎṐṒṔṖṘṚṜṞṠṢṤṦṨṪṬṮṰṲṴṶṸṺṼṾẀẂẄẆẈẊẌẎẐẒẔṠẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸỺỼỾἈἉἊἋἌἍἎἏἘἙἚἛἜἝἨἩἪἫἬἭἮἯἸἹἺἻἼἽἾἿὈὉὊὋὌὍὙὛὝὟὨὩὪὫὬὭὮὯᾺΆῈΈῊΉῚΊῸΌῪΎῺΏᾈᾉᾊᾋᾌᾍᾎᾏᾘᾙᾚᾛᾜᾝᾞᾟᾨᾩᾪᾫᾬᾭᾮᾯᾸᾹᾼΙῌῘῙῨῩῬῼℲⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅬⅭⅮⅯↃⒶⒷⒸⒹⒺⒻⒼⒽⒾⒿⓀⓁⓂⓃⓄⓅⓆⓇⓈⓉⓊⓋⓌⓍⓎⓏⰀⰁⰂⰃⰄⰅⰆⰇⰈⰉⰊⰋⰌⰍⰎⰏⰐⰑⰒⰓⰔⰕⰖⰗⰘⰙⰚⰛⰜⰝⰞⰟⰠⰡⰢⰣⰤⰥⰦⰧⰨⰩⰪⰫⰬⰭⰮⰯⱠȺȾⱧⱩⱫⱲⱵⲀⲂⲄⲆⲈⲊⲌⲎⲐⲒⲔⲖⲘⲚⲜⲞⲠⲢⲤⲦⲨⲪⲬⲮⲰⲲⲴⲶⲸⲺⲼⲾⳀⳂⳄⳆⳈⳊⳌⳎⳐⳒⳔⳖⳘⳚⳜⳞⳠⳢⳫⳭⳲႠႡႢႣႤႥႦႧႨႩႪႫႬႭႮႯႰႱႲႳႴႵႶႷႸႹႺႻႼႽႾႿჀჁჂჃჄჅჇჍꙀꙂꙄꙆꙈꙊꙌꙎꙐꙒꙔꙖꙘꙚꙜꙞꙠꙢꙤꙦꙨꙪꙬꚀꚂꚄꚆꚈꚊꚌꚎꚐꚒꚔꚖꚘꚚꜢꜤꜦꜨꜪꜬꜮꜲꜴꜶꜸꜺꜼꜾꝀꝂꝄꝆꝈꝊꝌꝎꝐꝒꝔꝖꝘꝚꝜꝞꝠꝢꝤꝦꝨꝪꝬꝮꝹꝻꝾꞀꞂꞄꞆꞋꞐꞒꟄꞖꞘꞚꞜꞞꞠꞢꞤꞦꞨꞴꞶꞸꞺꞼꞾꟀꟂꟇꟉꟐꟖꟘꟵꞳᎠᎡᎢᎣᎤᎥᎦᎧᎨᎩᎪᎫᎬᎭᎮᎯᎰᎱᎲᎳᎴᎵᎶᎷᎸᎹᎺᎻᎼᎽᎾᎿᏀᏁᏂᏃᏄᏅᏆᏇᏈᏉᏊᏋᏌᏍᏎᏏᏐᏑᏒᏓᏔᏕᏖᏗᏘᏙᏚᏛᏜᏝᏞᏟᏠᏡᏢᏣᏤᏥᏦᏧᏨᏩᏪᏫᏬᏭᏮᏯＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ𐐀𐐁𐐂𐐃𐐄𐐅𐐆𐐇𐐈𐐉𐐊𐐋𐐌𐐍𐐎𐐏𐐐𐐑𐐒𐐓𐐔𐐕𐐖𐐗𐐘𐐙𐐚𐐛𐐜𐐝𐐞𐐟𐐠𐐡𐐢𐐣𐐤𐐥𐐦𐐧𐒰𐒱𐒲𐒳𐒴𐒵𐒶𐒷𐒸𐒹𐒺𐒻𐒼𐒽𐒾𐒿𐓀𐓁𐓂𐓃𐓄𐓅𐓆𐓇𐓈𐓉𐓊𐓋𐓌𐓍𐓎𐓏𐓐𐓑𐓒𐓓𐕰𐕱𐕲𐕳𐕴𐕵𐕶𐕷𐕸𐕹𐕺𐕼𐕽𐕾𐕿𐖀𐖁𐖂𐖃𐖄𐖅𐖆𐖇𐖈𐖉𐖊𐖌𐖍𐖎𐖏𐖐𐖑𐖒𐖔𐖕𐲀𐲁𐲂𐲃𐲄𐲅𐲆𐲇𐲈𐲉𐲊𐲋𐲌𐲍𐲎𐲏𐲐𐲑𐲒𐲓𐲔𐲕𐲖𐲗𐲘𐲙𐲚𐲛𐲜𐲝𐲞𐲟𐲠𐲡𐲢𐲣𐲤𐲥𐲦𐲧𐲨𐲩𐲪𐲫𐲬𐲭𐲮𐲯𐲰𐲱𐲲𑢠𑢡𑢢𑢣𑢤𑢥𑢦𑢧𑢨𑢩𑢪𑢫𑢬𑢭𑢮𑢯𑢰𑢱𑢲𑢳𑢴𑢵𑢶𑢷𑢸𑢹𑢺𑢻𑢼𑢽𑢾𑢿𖹀𖹁𖹂𖹃𖹄𖹅𖹆𖹇𖹈𖹉𖹊𖹋𖹌𖹍𖹎𖹏𖹐𖹑𖹒𖹓𖹔𖹕𖹖𖹗𖹘𖹙𖹚𖹛𖹜𖹝𖹞𖹟𞤀𞤁𞤂𞤃𞤄𞤅𞤆𞤇𞤈𞤉𞤊𞤋𞤌𞤍𞤎𞤏𞤐𞤑𞤒𞤓𞤔𞤕𞤖𞤗𞤘𞤙𞤚𞤛𞤜𞤝𞤞𞤟𞤠𞤡') END;
END
$$;
CREATE OR REPLACE FUNCTION dbo.SimpleUpper(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.UpperMapped(UPPER($1 COLLATE "C")) $$;
CREATE OR REPLACE FUNCTION dbo.LowerMapped(x text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN CASE WHEN x COLLATE "C" !~ '[À-ÞĀ-ǾȀ-ɎͰ-ϿЀ-ӾԀ-ՖႠ-ჍᎠ-ᏵᲐ-ᲿḀ-ỾἈ-ῼΩ-ↃⒶ-ⓏⰀ-ⳲꙀ-ꚚꜢ-ꟵＡ-Ｚ𐐀-𐓓𐕰-𐖕𐲀-𐲲𑢠-𑢿𖹀-𖹟𞤀-𞤡]' THEN x
                WHEN x COLLATE "C" !~ '[Ā-ǾȀ-ɎͰ-ϿЀ-ӾԀ-ՖႠ-ჍᎠ-ᏵᲐ-ᲿḀ-ỾἈ-ῼΩ-ↃⒶ-ⓏⰀ-ⳲꙀ-ꚚꜢ-ꟵＡ-Ｚ𐐀-𐓓𐕰-𐖕𐲀-𐲲𑢠-𑢿𖹀-𖹟𞤀-𞤡]'
                THEN TRANSLATE(x, 'ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ',
                                  'àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ')
                WHEN x COLLATE "C" !~ '[Ͱ-ϿЀ-ӾԀ-ՖႠ-ჍᎠ-ᏵᲐ-ᲿḀ-ỾἈ-ῼΩ-ↃⒶ-ⓏⰀ-ⳲꙀ-ꚚꜢ-ꟵＡ-Ｚ𐐀-𐓓𐕰-𐖕𐲀-𐲲𑢠-𑢿𖹀-𖹟𞤀-𞤡]'
                THEN TRANSLATE(x, 'ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮİĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŸŹŻŽƁƂƄƆƇƉƊƋƎƏƐƑƓƔƖƗƘƜƝƟƠƢƤƦƧƩƬƮƯƱƲƳƵƷƸƼǄǅǇǈǊǋǍǏǑǓǕǗǙǛǞǠǢǤǦǨǪǬǮǱǲǴǶǷǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȠȢȤȦȨȪȬȮȰȲȺȻȽȾɁɃɄɅɆɈɊɌɎ',
                                  'àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįiĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷÿźżžɓƃƅɔƈɖɗƌǝəɛƒɠɣɩɨƙɯɲɵơƣƥʀƨʃƭʈưʊʋƴƶʒƹƽǆǆǉǉǌǌǎǐǒǔǖǘǚǜǟǡǣǥǧǩǫǭǯǳǳǵƕƿǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟƞȣȥȧȩȫȭȯȱȳⱥȼƚⱦɂƀʉʌɇɉɋɍɏ')
                WHEN x COLLATE "C" !~ '[À-ÞĀ-ǾȀ-ɎႠ-ჍᎠ-ᏵᲐ-ᲿḀ-ỾἈ-ῼΩ-ↃⒶ-ⓏⰀ-ⳲꙀ-ꚚꜢ-ꟵＡ-Ｚ𐐀-𐓓𐕰-𐖕𐲀-𐲲𑢠-𑢿𖹀-𖹟𞤀-𞤡]'
                THEN TRANSLATE(x, 'ͰͲͶͿΆΈΉΊΌΎΏΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫϏϘϚϜϞϠϢϤϦϨϪϬϮϴϷϹϺϽϾϿЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӀӁӃӅӇӉӋӍӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾԀԂԄԆԈԊԌԎԐԒԔԖԘԚԜԞԠԢԤԦԨԪԬԮԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖ',
                                  'ͱͳͷϳάέήίόύώαβγδεζηθικλμνξοπρστυφχψωϊϋϗϙϛϝϟϡϣϥϧϩϫϭϯθϸϲϻͻͼͽѐёђѓєѕіїјљњћќѝўџабвгдежзийклмнопрстуфхцчшщъыьэюяѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӏӂӄӆӈӊӌӎӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯաբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆ')
                WHEN x COLLATE "C" !~ '[Ͱ-ϿЀ-ӾԀ-ՖႠ-ჍᎠ-ᏵᲐ-ᲿἈ-ῼΩ-ↃⒶ-ⓏⰀ-ⳲꙀ-ꚚꜢ-ꟵＡ-Ｚ𐐀-𐓓𐕰-𐖕𐲀-𐲲𑢠-𑢿𖹀-𖹟𞤀-𞤡]'
                THEN TRANSLATE(x, 'ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮİĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŸŹŻŽƁƂƄƆƇƉƊƋƎƏƐƑƓƔƖƗƘƜƝƟƠƢƤƦƧƩƬƮƯƱƲƳƵƷƸƼǄǅǇǈǊǋǍǏǑǓǕǗǙǛǞǠǢǤǦǨǪǬǮǱǲǴǶǷǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȠȢȤȦȨȪȬȮȰȲȺȻȽȾɁɃɄɅɆɈɊɌɎḀḂḄḆḈḊḌḎḐḒḔḖḘḚḜḞḠḢḤḦḨḪḬḮḰḲḴḶḸḺḼḾṀṂṄṆṈṊṌṎṐṒṔṖṘṚṜṞṠṢṤṦṨṪṬṮṰṲṴṶṸṺṼṾẀẂẄẆẈẊẌẎẐẒẔẞẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸỺỼỾ',
                                  'àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįiĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷÿźżžɓƃƅɔƈɖɗƌǝəɛƒɠɣɩɨƙɯɲɵơƣƥʀƨʃƭʈưʊʋƴƶʒƹƽǆǆǉǉǌǌǎǐǒǔǖǘǚǜǟǡǣǥǧǩǫǭǯǳǳǵƕƿǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟƞȣȥȧȩȫȭȯȱȳⱥȼƚⱦɂƀʉʌɇɉɋɍɏḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕßạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹỻỽỿ')
                ELSE TRANSLATE(x, 'ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮİĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŸŹŻŽƁƂƄƆƇƉƊƋƎƏƐƑƓƔƖƗƘƜƝƟƠƢƤƦƧƩƬƮƯƱƲƳƵƷƸƼǄǅǇǈǊǋǍǏǑǓǕǗǙǛǞǠǢǤǦǨǪǬǮǱǲǴǶǷǸǺǼǾȀȂȄȆȈȊȌȎȐȒȔȖȘȚȜȞȠȢȤȦȨȪȬȮȰȲȺȻȽȾɁɃɄɅɆɈɊɌɎͰͲͶͿΆΈΉΊΌΎΏΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫϏϘϚϜϞϠϢϤϦϨϪϬϮϴϷϹϺϽϾϿЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӀӁӃӅӇӉӋӍӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾԀԂԄԆԈԊԌԎԐԒԔԖԘԚԜԞԠԢԤԦԨԪԬԮԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖႠႡႢႣႤႥႦႧႨႩႪႫႬႭႮႯႰႱႲႳႴႵႶႷႸႹႺႻႼႽႾႿჀჁჂჃჄჅჇჍᎠᎡᎢᎣᎤᎥᎦᎧᎨᎩᎪᎫᎬᎭᎮᎯᎰᎱᎲᎳᎴᎵᎶᎷᎸᎹᎺᎻᎼᎽᎾᎿᏀᏁᏂᏃᏄᏅᏆᏇᏈᏉᏊᏋᏌᏍᏎᏏᏐᏑᏒᏓᏔᏕᏖᏗᏘᏙᏚᏛᏜᏝᏞᏟᏠᏡᏢᏣᏤᏥᏦᏧᏨᏩᏪᏫᏬᏭᏮᏯᏰᏱᏲᏳᏴᏵᲐᲑᲒᲓᲔᲕᲖᲗᲘᲙᲚᲛᲜᲝᲞᲟᲠᲡᲢᲣᲤᲥᲦᲧᲨᲩᲪᲫᲬᲭᲮᲯᲰᲱᲲᲳᲴᲵᲶᲷᲸᲹᲺᲽᲾᲿḀḂḄḆḈḊḌḎḐḒḔḖḘḚḜḞḠḢḤḦḨḪḬḮḰḲḴḶḸḺḼḾṀṂṄṆṈṊṌṎṐṒṔṖṘṚṜṞṠṢṤṦṨṪṬṮṰṲṴṶṸṺṼṾẀẂẄẆẈẊẌẎẐẒẔẞẠẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸỺỼỾἈἉἊἋἌἍἎἏἘἙἚἛἜἝἨἩἪἫἬἭἮἯἸἹἺἻἼἽἾἿὈὉὊὋὌὍὙὛὝὟὨὩὪὫὬὭὮὯᾈᾉᾊᾋᾌᾍᾎᾏᾘᾙᾚᾛᾜᾝᾞᾟᾨᾩᾪᾫᾬᾭᾮᾯᾸᾹᾺΆᾼῈΈῊΉῌῘῙῚΊῨῩῪΎῬῸΌῺΏῼΩKÅℲⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅬⅭⅮⅯↃⒶⒷⒸⒹⒺⒻⒼⒽⒾⒿⓀⓁⓂⓃⓄⓅⓆⓇⓈⓉⓊⓋⓌⓍⓎⓏⰀⰁⰂⰃⰄⰅⰆⰇⰈⰉⰊⰋⰌⰍⰎⰏⰐⰑⰒⰓⰔⰕⰖⰗⰘⰙⰚⰛⰜⰝⰞⰟⰠⰡⰢⰣⰤⰥⰦⰧⰨⰩⰪⰫⰬⰭⰮⰯⱠⱢⱣⱤⱧⱩⱫⱭⱮⱯⱰⱲⱵⱾⱿⲀⲂⲄⲆⲈⲊⲌⲎⲐⲒⲔⲖⲘⲚⲜⲞⲠⲢⲤⲦⲨⲪⲬⲮⲰⲲⲴⲶⲸⲺⲼⲾⳀⳂⳄⳆⳈⳊⳌⳎⳐⳒⳔⳖⳘⳚⳜⳞⳠⳢⳫⳭⳲꙀꙂꙄꙆꙈꙊꙌꙎꙐꙒꙔꙖꙘꙚꙜꙞꙠꙢꙤꙦꙨꙪꙬꚀꚂꚄꚆꚈꚊꚌꚎꚐꚒꚔꚖꚘꚚꜢꜤꜦꜨꜪꜬꜮꜲꜴꜶꜸꜺꜼꜾꝀꝂꝄꝆꝈꝊꝌꝎꝐꝒꝔꝖꝘꝚꝜꝞꝠꝢꝤꝦꝨꝪꝬꝮꝹꝻꝽꝾꞀꞂꞄꞆꞋꞍꞐꞒꞖꞘꞚꞜꞞꞠꞢꞤꞦꞨꞪꞫꞬꞭꞮꞰꞱꞲꞳꞴꞶꞸꞺꞼꞾꟀꟂꟄꟅꟆꟇꟉꟐꟖꟘꟵＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ𐐀𐐁𐐂𐐃𐐄𐐅𐐆𐐇𐐈𐐉𐐊𐐋𐐌𐐍𐐎𐐏𐐐𐐑𐐒𐐓𐐔𐐕𐐖𐐗𐐘𐐙𐐚𐐛𐐜𐐝𐐞𐐟𐐠𐐡𐐢𐐣𐐤𐐥𐐦𐐧𐒰𐒱𐒲𐒳𐒴𐒵𐒶𐒷𐒸𐒹𐒺𐒻𐒼𐒽𐒾𐒿𐓀𐓁𐓂𐓃𐓄𐓅𐓆𐓇𐓈𐓉𐓊𐓋𐓌𐓍𐓎𐓏𐓐𐓑𐓒𐓓𐕰𐕱𐕲𐕳𐕴𐕵𐕶𐕷𐕸𐕹𐕺𐕼𐕽𐕾𐕿𐖀𐖁𐖂𐖃𐖄𐖅𐖆𐖇𐖈𐖉𐖊𐖌𐖍𐖎𐖏𐖐𐖑𐖒𐖔𐖕𐲀𐲁𐲂𐲃𐲄𐲅𐲆𐲇𐲈𐲉𐲊𐲋𐲌𐲍𐲎𐲏𐲐𐲑𐲒𐲓𐲔𐲕𐲖𐲗𐲘𐲙𐲚𐲛𐲜𐲝𐲞𐲟𐲠𐲡𐲢𐲣𐲤𐲥𐲦𐲧𐲨𐲩𐲪𐲫𐲬𐲭𐲮𐲯𐲰𐲱𐲲𑢠𑢡𑢢𑢣𑢤𑢥𑢦𑢧𑢨𑢩𑢪𑢫𑢬𑢭𑢮𑢯𑢰𑢱𑢲𑢳𑢴𑢵𑢶𑢷𑢸𑢹𑢺𑢻𑢼𑢽𑢾𑢿𖹀𖹁𖹂𖹃𖹄𖹅𖹆𖹇𖹈𖹉𖹊𖹋𖹌𖹍𖹎𖹏𖹐𖹑𖹒𖹓𖹔𖹕𖹖𖹗𖹘𖹙𖹚𖹛𖹜𖹝𖹞𖹟𞤀𞤁𞤂𞤃𞤄𞤅𞤆𞤇𞤈𞤉𞤊𞤋𞤌𞤍𞤎𞤏𞤐𞤑𞤒𞤓𞤔𞤕𞤖𞤗𞤘𞤙𞤚𞤛𞤜𞤝𞤞𞤟𞤠𞤡',
                                  'àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþāăąćĉċčďđēĕėęěĝğġģĥħĩīĭįiĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷÿźżžɓƃƅɔƈɖɗƌǝəɛƒɠɣɩɨƙɯɲɵơƣƥʀƨʃƭʈưʊʋƴƶʒƹƽǆǆǉǉǌǌǎǐǒǔǖǘǚǜǟǡǣǥǧǩǫǭǯǳǳǵƕƿǹǻǽǿȁȃȅȇȉȋȍȏȑȓȕȗșțȝȟƞȣȥȧȩȫȭȯȱȳⱥȼƚⱦɂƀʉʌɇɉɋɍɏͱͳͷϳάέήίόύώαβγδεζηθικλμνξοπρστυφχψωϊϋϗϙϛϝϟϡϣϥϧϩϫϭϯθϸϲϻͻͼͽѐёђѓєѕіїјљњћќѝўџабвгдежзийклмнопрстуфхцчшщъыьэюяѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӏӂӄӆӈӊӌӎӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿԁԃԅԇԉԋԍԏԑԓԕԗԙԛԝԟԡԣԥԧԩԫԭԯաբգդեզէըթժիլխծկհձղճմյնշոչպջռսվտրցւփքօֆⴀⴁⴂⴃⴄⴅⴆⴇⴈⴉⴊⴋⴌⴍⴎⴏⴐⴑⴒⴓⴔⴕⴖⴗⴘⴙⴚⴛⴜⴝⴞⴟⴠⴡⴢⴣⴤⴥⴧⴭꭰꭱꭲꭳꭴꭵꭶꭷꭸꭹꭺꭻꭼꭽꭾꭿꮀꮁꮂꮃꮄꮅꮆꮇꮈꮉꮊꮋꮌꮍꮎꮏꮐꮑꮒꮓꮔꮕꮖꮗꮘꮙꮚꮛꮜꮝꮞꮟꮠꮡꮢꮣꮤꮥꮦꮧꮨꮩꮪꮫꮬꮭꮮꮯꮰꮱꮲꮳꮴꮵꮶꮷꮸꮹꮺꮻꮼꮽꮾꮿᏸᏹᏺᏻᏼᏽაბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰჱჲჳჴჵჶჷჸჹჺჽჾჿḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇẉẋẍẏẑẓẕßạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹỻỽỿἀἁἂἃἄἅἆἇἐἑἒἓἔἕἠἡἢἣἤἥἦἧἰἱἲἳἴἵἶἷὀὁὂὃὄὅὑὓὕὗὠὡὢὣὤὥὦὧᾀᾁᾂᾃᾄᾅᾆᾇᾐᾑᾒᾓᾔᾕᾖᾗᾠᾡᾢᾣᾤᾥᾦᾧᾰᾱὰάᾳὲέὴήῃῐῑὶίῠῡὺύῥὸόὼώῳωkåⅎⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅺⅻⅼⅽⅾⅿↄⓐⓑⓒⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧⓨⓩⰰⰱⰲⰳⰴⰵⰶⰷⰸⰹⰺⰻⰼⰽⰾⰿⱀⱁⱂⱃⱄⱅⱆⱇⱈⱉⱊⱋⱌⱍⱎⱏⱐⱑⱒⱓⱔⱕⱖⱗⱘⱙⱚⱛⱜⱝⱞⱟⱡɫᵽɽⱨⱪⱬɑɱɐɒⱳⱶȿɀⲁⲃⲅⲇⲉⲋⲍⲏⲑⲓⲕⲗⲙⲛⲝⲟⲡⲣⲥⲧⲩⲫⲭⲯⲱⲳⲵⲷⲹⲻⲽⲿⳁⳃⳅⳇⳉⳋⳍⳏⳑⳓⳕⳗⳙⳛⳝⳟⳡⳣⳬⳮⳳꙁꙃꙅꙇꙉꙋꙍꙏꙑꙓꙕꙗꙙꙛꙝꙟꙡꙣꙥꙧꙩꙫꙭꚁꚃꚅꚇꚉꚋꚍꚏꚑꚓꚕꚗꚙꚛꜣꜥꜧꜩꜫꜭꜯꜳꜵꜷꜹꜻꜽꜿꝁꝃꝅꝇꝉꝋꝍꝏꝑꝓꝕꝗꝙꝛꝝꝟꝡꝣꝥꝧꝩꝫꝭꝯꝺꝼᵹꝿꞁꞃꞅꞇꞌɥꞑꞓꞗꞙꞛꞝꞟꞡꞣꞥꞧꞩɦɜɡɬɪʞʇʝꭓꞵꞷꞹꞻꞽꞿꟁꟃꞔʂᶎꟈꟊꟑꟗꟙꟶａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ𐐨𐐩𐐪𐐫𐐬𐐭𐐮𐐯𐐰𐐱𐐲𐐳𐐴𐐵𐐶𐐷𐐸𐐹𐐺𐐻𐐼𐐽𐐾𐐿𐑀𐑁𐑂𐑃𐑄𐑅𐑆𐑇𐑈𐑉𐑊𐑋𐑌𐑍𐑎𐑏𐓘𐓙𐓚𐓛𐓜𐓝𐓞𐓟𐓠𐓡𐓢𐓣𐓤𐓥𐓦𐓧𐓨𐓩𐓪𐓫𐓬𐓭𐓮𐓯𐓰𐓱𐓲𐓳𐓴𐓵𐓶𐓷𐓸𐓹𐓺𐓻𐖗𐖘𐖙𐖚𐖛𐖜𐖝𐖞𐖟𐖠𐖡𐖣𐖤𐖥𐖦𐖧𐖨𐖩𐖪𐖫𐖬𐖭𐖮𐖯𐖰𐖱𐖳𐖴𐖵𐖶𐖷𐖸𐖹𐖻𐖼𐳀𐳁𐳂𐳃𐳄𐳅𐳆𐳇𐳈𐳉𐳊𐳋𐳌𐳍𐳎𐳏𐳐𐳑𐳒𐳓𐳔𐳕𐳖𐳗𐳘𐳙𐳚𐳛𐳜𐳝𐳞𐳟𐳠𐳡𐳢𐳣𐳤𐳥𐳦𐳧𐳨𐳩𐳪𐳫𐳬𐳭𐳮𐳯𐳰𐳱𐳲𑣀𑣁𑣂𑣃𑣄𑣅𑣆𑣇𑣈𑣉𑣊𑣋𑣌𑣍𑣎𑣏𑣐𑣑𑣒𑣓𑣔𑣕𑣖𑣗𑣘𑣙𑣚𑣛𑣜𑣝𑣞𑣟𖹠𖹡𖹢𖹣𖹤𖹥𖹦𖹧𖹨𖹩𖹪𖹫𖹬𖹭𖹮𖹯𖹰𖹱𖹲𖹳𖹴𖹵𖹶𖹷𖹸𖹹𖹺𖹻𖹼𖹽𖹾𖹿𞤢𞤣𞤤𞤥𞤦𞤧𞤨𞤩𞤪𞤫𞤬𞤭𞤮𞤯𞤰𞤱𞤲𞤳𞤴𞤵𞤶𞤷𞤸𞤹𞤺𞤻𞤼𞤽𞤾𞤿𞥀𞥁𞥂𞥃') END;
END
$$;
CREATE OR REPLACE FUNCTION dbo.SimpleLower(x text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT dbo.LowerMapped(LOWER($1 COLLATE "C")) $$;

-- Numbers: computed as doubles, as the old server did; a value outside a
-- function's domain, or beyond a double, is NULL (PostgreSQL would stop the
-- statement), one below a double's least 0.
-- y x ln|x| for x other than 0, in doubles (the exact type's logarithm costs
-- twenty times as much): beyond 1e300 y changes nothing compared with the
-- limits below, and no product overflows (0 x y keeps a NULL, which GREATEST drops).
CREATE OR REPLACE FUNCTION dbo.PowerMagnitude(x numeric, y numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT (LEAST(GREATEST(CAST($2 AS double precision), -1e300), 1e300) + 0 * CAST($2 AS double precision))
           * LN(ABS(CAST($1 AS double precision)))
$$;
CREATE OR REPLACE FUNCTION dbo.ReportPower(x numeric, y numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 < 0 AND $2 <> FLOOR($2) OR $1 = 0 AND $2 < 0 THEN NULL
                WHEN $1 = 0 THEN POWER(CAST($1 AS double precision), CAST($2 AS double precision))
                WHEN dbo.PowerMagnitude($1, $2) > 709.78 THEN NULL
                WHEN dbo.PowerMagnitude($1, $2) < -745 THEN 0
                ELSE POWER(CAST($1 AS double precision), CAST($2 AS double precision)) END
$$;
CREATE OR REPLACE FUNCTION dbo.ReportExp(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 > 709.78 THEN NULL WHEN $1 < -745 THEN 0 ELSE EXP(CAST($1 AS double precision)) END
$$;
CREATE OR REPLACE FUNCTION dbo.ReportDegrees(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN ABS($1) <= 3e306 THEN DEGREES(CAST($1 AS double precision)) END $$;
-- Below 1e-307 the cotangent lies beyond a double; COT(0) has none.
CREATE OR REPLACE FUNCTION dbo.ReportCot(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN ABS($1) >= 1e-307 THEN 1 / TAN(CAST($1 AS double precision)) END $$;
CREATE OR REPLACE FUNCTION dbo.ReportLog(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 > 0 THEN LN(CAST($1 AS double precision)) END $$;
CREATE OR REPLACE FUNCTION dbo.ReportLog10(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 > 0 THEN LOG(CAST($1 AS double precision)) END $$;
CREATE OR REPLACE FUNCTION dbo.ReportSqrt(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 >= 0 THEN SQRT(CAST($1 AS double precision)) END $$;
CREATE OR REPLACE FUNCTION dbo.ReportAcos(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 BETWEEN -1 AND 1 THEN ACOS(CAST($1 AS double precision)) END $$;
CREATE OR REPLACE FUNCTION dbo.ReportAsin(x numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 BETWEEN -1 AND 1 THEN ASIN(CAST($1 AS double precision)) END $$;

-- Texts, as the old server cut them: no character for a negative count, NULL
-- for a start outside the text or a negative length; no text for a negative
-- count of blanks, a fraction dropped, none beyond its 8,000 characters.
CREATE OR REPLACE FUNCTION dbo.LeftText(x text, n integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT LEFT($1, CASE WHEN $2 < 0 THEN 0 ELSE $2 END) $$;
CREATE OR REPLACE FUNCTION dbo.RightText(x text, n integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT RIGHT($1, CASE WHEN $2 < 0 THEN 0 ELSE $2 END) $$;
CREATE OR REPLACE FUNCTION dbo.ReportSubstring(x text, start integer, length integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT SUBSTRING($1, $2, CASE WHEN $3 < 0 THEN 0 ELSE $3 END) $$;
CREATE OR REPLACE FUNCTION dbo.ReportStuff(x text, start integer, length integer, inserted text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $2 < 1 OR $2 > LENGTH($1) OR $3 < 0 THEN NULL
                ELSE OVERLAY($1 PLACING $4 FROM $2 FOR $3) END
$$;
CREATE OR REPLACE FUNCTION dbo.ReportSpace(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 < 0 OR $1 >= 8001 THEN NULL ELSE REPEAT(' ', CAST(TRUNC($1) AS integer)) END $$;

-- Dates: `count` steps of `step` from `d`, none beyond `most` steps (the
-- 10,000 years of dates) or outside the years 1 to 9999.
CREATE OR REPLACE FUNCTION dbo.ReportDateAdd(step interval, most integer, count integer, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN ABS($3) <= $2
                THEN CASE WHEN $4 + $3 * $1 BETWEEN TIMESTAMP '0001-01-01' AND TIMESTAMP '9999-12-31 23:59:59.999'
                          THEN $4 + $3 * $1 END END
$$;
-- Weeks from Sunday, 1 January in week 1.
CREATE OR REPLACE FUNCTION dbo.ReportWeek(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CAST((FLOOR(DATE_PART('doy', $1)) + DATE_PART('dow', DATE_TRUNC('year', $1)) - 1) AS integer) / 7 + 1
$$;

CREATE OR REPLACE FUNCTION dbo.year(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(extract(year FROM $1) AS integer) $$;
CREATE OR REPLACE FUNCTION dbo.month(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(extract(month FROM $1) AS integer) $$;
CREATE OR REPLACE FUNCTION dbo.day(d timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CAST(extract(day FROM $1) AS integer) $$;
CREATE OR REPLACE FUNCTION dbo.getdate() RETURNS timestamp(3)
LANGUAGE sql STABLE AS $$ SELECT CAST(localtimestamp AS timestamp(3)) $$;
CREATE OR REPLACE FUNCTION dbo.UserCompareNumber(a double precision, b double precision) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT CAST(sign($1 - $2) AS integer) $$;
CREATE OR REPLACE FUNCTION dbo.UserCompareString(a text, b text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL WHEN $1 = $2 THEN 0
                WHEN $1 COLLATE "C" > $2 COLLATE "C" THEN 1 ELSE -1 END
$$;
-- Letter case set aside as UPPER sets it, then compared by code point.
CREATE OR REPLACE FUNCTION dbo.NoUpUserCompareString(a text, b text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT dbo.UserCompareString(dbo.SimpleUpper($1), dbo.SimpleUpper($2)) $$;
CREATE OR REPLACE FUNCTION dbo.UserCompareDate(a timestamp, b timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN CAST($1 AS date) < CAST($2 AS date) THEN -1
                WHEN CAST($1 AS date) > CAST($2 AS date) THEN 1
                WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE 0 END
$$;
-- When d2 < d1: value1, else value2.
CREATE OR REPLACE FUNCTION dbo.NumberQuery2(d1 timestamp, d2 timestamp, value1 numeric, value2 numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN CAST($2 AS date) < CAST($1 AS date) THEN $3 ELSE $4 END
$$;
-- When d1 <= d3 <= d2: value1, else value2.
CREATE OR REPLACE FUNCTION dbo.NumberQuery1(d1 timestamp, d2 timestamp, d3 timestamp, value1 numeric, value2 numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN CAST($3 AS date) >= CAST($1 AS date) AND CAST($3 AS date) <= CAST($2 AS date)
                THEN $4 ELSE $5 END
$$;
-- A line's money as the register reckons it: the exact product of its four-decimal
-- quantity and price, rounded once, half away from zero, at the cent; NULL beyond
-- what money holds.
CREATE OR REPLACE FUNCTION dbo.LineCents(quantity numeric, price numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN abs(round(round($1, 4) * round($2, 4), 2)) < 922337203685477.5808
                THEN CAST(round(round($1, 4) * round($2, 4), 2) AS numeric(19,4)) END
$$;
-- A quantity kept as a double: its decimal of 15 significant digits.
CREATE OR REPLACE FUNCTION dbo.LineCents(quantity double precision, price numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN $1 <> 'NaN' AND abs($1) < 922337203685477.5808 THEN dbo.LineCents(CAST($1 AS numeric), $2) END
$$;
-- Report functions: end

-- Business functions and report context values the report formulas may call by id.
CREATE TABLE MAKEREPORTDEFINDFUNTION (
    Function_Id   integer PRIMARY KEY,
    Function_Name varchar(60) NOT NULL,
    Class_Name    varchar(40),
    Syntax        varchar(255),
    Description   varchar(255)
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
    LineID           integer PRIMARY KEY,
    InvoiceDate      timestamp(3) NOT NULL,
    BillSequenceName varchar(40) NOT NULL,
    Commodity_Code   varchar(25),
    Client_Code      varchar(25),
    Exeman_Name      varchar(40),
    Store_Name       varchar(40),
    CommodityAmt     numeric(19,4),
    Base_Qty         double precision,
    TaxAmt           numeric(19,4),
    Base_APrice      numeric(19,4)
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
    LineID           integer PRIMARY KEY,
    InvoiceDate      timestamp(3) NOT NULL,
    BillSequenceName varchar(40) NOT NULL,
    Commodity_Code   varchar(25),
    Store_Name       varchar(40),
    Base_InQty       double precision,
    Base_OutQty      double precision,
    InAmt            numeric(19,4),
    OutAmt           numeric(19,4)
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
    LineID           integer PRIMARY KEY,
    InvoiceDate      timestamp(3) NOT NULL,
    BillSequenceName varchar(40) NOT NULL,
    Commodity_Code   varchar(25),
    Vendor_Code      varchar(25),
    Exeman_Name      varchar(40),
    Store_Name       varchar(40),
    CommodityAmt     numeric(19,4),
    Base_Qty         double precision,
    TaxAmt           numeric(19,4)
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
    ClientID integer PRIMARY KEY,
    Code     varchar(25) NOT NULL,
    Name     varchar(60),
    Balance      numeric(19,4) NOT NULL DEFAULT 0,
    PrepayAmount numeric(19,4) NOT NULL DEFAULT 0
);
CREATE TABLE Vendor (
    VendorID integer PRIMARY KEY,
    Code     varchar(25) NOT NULL,
    Name     varchar(60),
    Balance      numeric(19,4) NOT NULL DEFAULT 0,
    PrepayAmount numeric(19,4) NOT NULL DEFAULT 0
);

-- Sales orders: ordered and taken quantities per line; SellManID may be null.
CREATE TABLE SalesOrder (
    SalesOrderID integer PRIMARY KEY,
    ClientID     integer NOT NULL,
    SellManID    integer,
    InvoiceDate  timestamp(3) NOT NULL
);
CREATE TABLE SalesOrderDetail (
    SalesOrderDetailID integer PRIMARY KEY,
    SalesOrderID       integer NOT NULL REFERENCES SalesOrder (SalesOrderID),
    CommodityID        integer NOT NULL,
    Quantity           double precision NOT NULL DEFAULT 0,
    TakeQty            double precision NOT NULL DEFAULT 0,
    Price              numeric(19,4) NOT NULL DEFAULT 0
);
CREATE INDEX SalesOrderDetail_Order ON SalesOrderDetail (SalesOrderID);

-- Purchase orders: ordered and received quantities per line.
CREATE TABLE PurchaseOrder (
    OrderID     integer PRIMARY KEY,
    VendorID    integer NOT NULL,
    SellManID   integer,
    InvoiceDate timestamp(3) NOT NULL
);
CREATE TABLE PurchaseOrderDetail (
    PurchaseOrderDetailID integer PRIMARY KEY,
    OrderID               integer NOT NULL REFERENCES PurchaseOrder (OrderID),
    CommodityID           integer NOT NULL,
    Quantity              double precision NOT NULL DEFAULT 0,
    RCVDQty               double precision NOT NULL DEFAULT 0,
    Price                 numeric(19,4) NOT NULL DEFAULT 0
);
CREATE INDEX PurchaseOrderDetail_Order ON PurchaseOrderDetail (OrderID);

-- Receivables of clients and payables to vendors; ISPC/ISPP is the entry's kind.
CREATE TABLE AccountReceivable (
    AccountReceivableID integer PRIMARY KEY,
    ClientID            integer NOT NULL,
    InvoiceDate         timestamp(3) NOT NULL,
    Amount              numeric(19,4),
    FactAmount          numeric(19,4),
    ISPC                integer NOT NULL DEFAULT 0
);
CREATE TABLE Pay (
    PayID       integer PRIMARY KEY,
    VendorID    integer NOT NULL,
    InvoiceDate timestamp(3) NOT NULL,
    Amount      numeric(19,4),
    FactAmount  numeric(19,4),
    ISPP        integer NOT NULL DEFAULT 0
);

-- Bill headers the balances are rolled back over: sales invoices and client
-- returns, receipts from vendors and returns to them. BackMoney 'F': not refunded.
CREATE TABLE SaleInvoice (
    SaleInvoiceId integer PRIMARY KEY,
    ClientID      integer NOT NULL,
    InvoiceDate   timestamp(3) NOT NULL,
    TotalAmt      numeric(19,4)
);
CREATE TABLE Return (
    ReturnId    integer PRIMARY KEY,
    ClientID    integer NOT NULL,
    InvoiceDate timestamp(3) NOT NULL,
    TotalAmt    numeric(19,4),
    BackMoney   char(1) NOT NULL DEFAULT 'F'
);
CREATE TABLE Recieved (
    RecievedID  integer PRIMARY KEY,
    VendorID    integer NOT NULL,
    InvoiceDate timestamp(3) NOT NULL,
    TotalAmt    numeric(19,4)
);
CREATE TABLE PurchaseBackMaster (
    PurchaseBackMasterId integer PRIMARY KEY,
    VendorID             integer NOT NULL,
    InvoiceDate          timestamp(3) NOT NULL,
    TotalAmt             numeric(19,4),
    BackMoney            char(1) NOT NULL DEFAULT 'F'
);

-- A cashier's own new password. The registers' login may not write Operator,
-- so the register calls this instead; it runs with its owner's rights and
-- changes the row only for one who knows the old password: the registers can
-- read every digest (a cashier logs in off line against a copy), so the old
-- password itself is asked for, as its GBK bytes, never its digest. Like the
-- register it refuses a disabled account and one that may not change its
-- password. Any register may call it with any arguments, and a digest read
-- there gives a short password away: so it changes only the passwords of
-- operators who may work a till - the cashier right (function 179, granted
-- by flag 0x10 of byte 12 of a 16-byte privilege record, the operator's own
-- or a group's) - and never the system manager's: his and the back office's
-- passwords change in the back office.
CREATE FUNCTION dbo.ChangeOperatorPassword(operator_code varchar, old_password bytea, new_digest varchar)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF new_digest IS NULL OR new_digest !~ '^[0-9a-f]{32}$' THEN
        RAISE EXCEPTION 'the new password digest is not 32 lower-case hexadecimal characters'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    UPDATE public.Operator o SET Pass = new_digest, MustChangePass = 0
     WHERE o.OperatorCode = operator_code AND o.Pass = md5(old_password) AND o.IsUse <> 1 AND o.CanChangePass = 0
       AND o.SysManager <> 1
       AND EXISTS (
           SELECT 1
             FROM (SELECT o.Privilege AS p
                   UNION ALL
                   -- The group ids: each followed by '|'; what follows the last one is none.
                   SELECT g.Privilege
                     FROM regexp_matches(convert_from(coalesce(o.OperatorGroupType, ''::bytea), 'LATIN1'),
                                         '([^|]*)\|', 'g') AS m (id)
                     JOIN public.OperatorGroupType g ON btrim(m.id[1]) ~ '^[+-]?[0-9]{1,9}$'
                                                    AND g.ID = btrim(m.id[1])::integer) AS rights,
                  generate_series(0, coalesce(length(rights.p), 0) / 16 - 1) AS r (n)
            WHERE substring(rights.p FROM r.n * 16 + 1 FOR 4) = '\xb3000000'::bytea
              AND get_byte(rights.p, r.n * 16 + 12) & 16 <> 0);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'password not changed: wrong old password, or the account may not change it at a till'
            USING ERRCODE = 'invalid_password';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION dbo.ChangeOperatorPassword(varchar, bytea, varchar) FROM PUBLIC;
