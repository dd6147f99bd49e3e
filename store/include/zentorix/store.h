/* The phonebook store: one open phonebook at a time, a flat C interface.
 *
 * Records cross the interface in the fixed layouts below (natural alignment);
 * every text is NUL-terminated code-page text inside its buffer. Results are
 * 16-bit signed codes: 0 success, -1 general failure, -3 file in use by
 * another program, -4 a group member refers to a missing entry, -5 bad file
 * version, -6 not a phonebook file, -7 file cannot be opened, created or
 * copied, 5 store full. No function throws or aborts. */
#ifndef ZENTORIX_STORE_H
#define ZENTORIX_STORE_H

#include <stdint.h>

#if defined(ZENTORIX_STORE_BUILDING)
#define ZENTORIX_API __attribute__((visibility("default")))
#else
#define ZENTORIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    TL_OK = 0,
    TL_ERR_GENERAL = -1,
    TL_ERR_IN_USE = -3,
    TL_ERR_MISSING_MEMBER = -4,
    TL_ERR_VERSION = -5,
    TL_ERR_NOT_PHONEBOOK = -6,
    TL_ERR_FILE = -7,
    TL_STORE_FULL = 5
};

enum {
    TL_MAX_INDIVIDUALS = 9999,
    TL_MAX_GROUPS = 5000,
    TL_GROUP_ID_BASE = 16384,
    TL_FAVOURITE_NAME_SIZE = 16,
    TL_FAVOURITE_COUNT = 5
};

typedef struct KojinRecord {
    uint16_t regYear;
    uint16_t regMonthDay; /* month * 256 + day */
    char name[41];
    char reading[81];
    char affiliation[83];
    uint8_t addressType; /* 0 fax number, 1 IP fax address */
    char faxNumber[129];
    char speedDial[6];
    char telNumber[33];
    char email[1025];
    char memo[65];
    char fCode[21];
    char pCode[689];       /* sealed form, opaque to the store */
    char boxId[17];
    char boxPassword[665]; /* sealed form, opaque to the store */
    char reserved1[17];
    char relayId[17];
    char broadcastNumbers[65];
    char reserved2[17];
    uint8_t lineType; /* 0 outside line, 1 extension, other none */
    uint8_t favourite; /* 0 none, 1..5 favourites list */
    uint8_t commMode;
    uint8_t reserved3;
    uint8_t detailKind;
    uint8_t relayPrint;
} KojinRecord;

typedef struct GroupRecord {
    uint16_t regYear;
    uint16_t regMonthDay;
    char name[41];
    char reading[81];
    uint16_t memberCount; /* member slots as stored */
    uint8_t favourite;
} GroupRecord;

/* In the file the stamp is 15 bytes; the struct carries one byte of padding. */
typedef struct GroupStamp {
    uint16_t magic; /* 0x7F1F */
    uint16_t length; /* 15 */
    char versionCode[4]; /* "0300" or "0200", no NUL */
    uint16_t writerVersion;
    uint8_t unlimited;
    uint8_t reserved[4];
} GroupStamp;

typedef struct EntrySummary {
    uint16_t entryId;
    char name[41];
    char reading[81];
    char affiliation[83];
    uint8_t addressType;
    char faxNumber[129];
    char speedDial[6];
    char telNumber[33];
    char email[1025];
    char memo[65];
} EntrySummary;

/* What the open phonebook holds against what its header says. An entry or
 * group "cannot be read" when its slot is in use but its record lies outside
 * the file, is of another kind than its table's, or does not decode into the
 * records above. Group slots above 5000 are never used and not counted. */
typedef struct StoreDamage {
    uint16_t headerIndividuals; /* individualCount of the header */
    uint16_t headerGroups;      /* groupCount of the header (at most 5000) */
    uint16_t individuals;       /* individual slots in use */
    uint16_t groups;            /* group slots 1..5000 in use */
    uint16_t unreadableIndividuals;
    uint16_t unreadableGroups;
    uint16_t firstUnreadable; /* id of the first that cannot be read, 0 for none */
} StoreDamage;

/* Lifecycle */
ZENTORIX_API int16_t TL_createDataBase(const char* path);
ZENTORIX_API int16_t TL_openDataBase(const char* path);
ZENTORIX_API int16_t TL_closeDataBase(int16_t discard, uint16_t writerVersion);
ZENTORIX_API int16_t TL_closeDataBase2(int16_t discard, uint16_t writerVersion, int16_t format);
ZENTORIX_API int16_t TL_closeAndFileName(const char* newPath, uint32_t flags, uint16_t writerVersion);
ZENTORIX_API int16_t TL_closeAndFileName2(const char* newPath, uint32_t flags, uint16_t writerVersion, int16_t format);
ZENTORIX_API int16_t TL_setWriteFlag(void);
ZENTORIX_API int16_t TL_getFileVersion(uint16_t* version);
ZENTORIX_API int16_t TL_readDataCount(uint16_t* individuals, uint16_t* groups, uint16_t* ipFax);
ZENTORIX_API int16_t TL_getTempPathAndName(char* path /* at least 260 bytes */);
ZENTORIX_API int16_t TL_deleteTempFile(const char* path);
/* 0 when the open phonebook is sound, 1 when it is damaged (counts that
 * disagree with the slots in use, or entries that cannot be read), -1 when no
 * store is open. damage may be NULL. Reads every record; changes nothing. */
ZENTORIX_API int16_t TL_checkDataBase(StoreDamage* damage);
/* Keeps what can be read: frees the slots of entries and groups that cannot
 * be read and sets the header's counts to the slots in use. Works in the
 * working copy (made here), never in the file; 0, or the code of the failed
 * working-copy switch, -1 when no store is open. */
ZENTORIX_API int16_t TL_salvageDataBase(void);
/* Makes the working copy a whole phonebook as the store holds it now: new
 * records and changed groups written, then its header and index tables, so
 * that a copy left by an editor that ended without saving opens with the
 * changes made up to here. The file itself is not touched. 0, also when
 * there is nothing to write (no change yet, or a file of an older format,
 * whose index tables the newest ones do not fit); -1 when no store is open
 * or a write failed. */
ZENTORIX_API int16_t TL_checkpointWorkingCopy(void);
/* How this process uses phonebooks, for the opens that follow: wait up to
 * waitMilliseconds for a program that holds the file to let go before
 * answering -3; flags TL_OPEN_READ_IF_HELD: open a file that another program
 * holds as last saved, for reading (a holder replaces the file whole at its
 * save, so what is read is always a whole phonebook); TL_OPEN_SCRATCH_COPIES:
 * this process never recovers its working copies (a command-line run), so
 * they are named as such for whoever clears them away. Starts as 0, 0;
 * 0 always. */
enum { TL_OPEN_READ_IF_HELD = 1, TL_OPEN_SCRATCH_COPIES = 2 };
ZENTORIX_API int16_t TL_setOpenPolicy(uint32_t waitMilliseconds, uint32_t flags);
/* Why the open phonebook cannot be saved over itself: writes 0 when it can,
 * else a system error number: EROFS, EACCES or EPERM when the file or its
 * folder cannot be written (it was opened for reading only), EBUSY when
 * another program holds it (opened as last saved, see TL_setOpenPolicy).
 * Such a store still takes changes in its working copy and saves under
 * another name; a save over the file itself is refused (-7). 0, or -1 when
 * no store is open. */
ZENTORIX_API int16_t TL_getReadOnlyReason(int32_t* reason);

/* Individual entries */
ZENTORIX_API int16_t TL_readKojin(KojinRecord* record, uint16_t id);
ZENTORIX_API int16_t TL_writeKojin(const KojinRecord* record, uint16_t* id, uint16_t writeTag, uint32_t tabOnly);
ZENTORIX_API int16_t TL_delKojin(uint16_t id);
ZENTORIX_API int16_t TL_IsDeletedIndex(uint16_t id);
ZENTORIX_API int16_t TL_initKojinFlag(void);
ZENTORIX_API int16_t TL_setErrWeightOfNickNameFlag(uint32_t value);
ZENTORIX_API uint32_t TL_getErrWeightOfNickNameFlag(void);

/* Groups */
ZENTORIX_API int16_t TL_openGroup(uint16_t id);
ZENTORIX_API int16_t TL_readGroupData(GroupRecord* record, GroupStamp* stamp /* may be NULL */);
ZENTORIX_API int16_t TL_readGroupMember(EntrySummary* member);
ZENTORIX_API int16_t TL_closeGroup(void);
ZENTORIX_API int16_t TL_writeGroup(const GroupRecord* record, uint16_t* id, uint16_t count, const uint16_t* members,
                                   uint16_t writerVersion, uint8_t unlimited, uint32_t tabOnly);
ZENTORIX_API int16_t TL_delGroupData(uint16_t id);
ZENTORIX_API int16_t TL_DelMemberInGroup(uint16_t memberId, uint16_t groupId);

/* One group of the group table: what TL_openGroup and TL_readGroupData give
 * for it, and where its members lie in the table's member arrays. */
typedef struct GroupTableRow {
    uint16_t groupId;
    int16_t result; /* 0, or -1 when its record cannot be read: then nothing else is filled */
    GroupRecord record;
    GroupStamp stamp;
    uint32_t firstMember; /* index of its first member in the member arrays */
    uint32_t memberTotal; /* members listed for it */
} GroupTableRow;

/* Every group slot in use (1..5000, in slot order) in one pass over the
 * group records, each with its members as successive TL_readGroupMember
 * calls hand them out: the id, and 0 when the entry's summary can be read,
 * -4 when it cannot. A member id that names no entry (above 9999) ends its
 * group's list, as it ends that walk; its -4 is listed with the id TL_readGroupMember
 * hands out (0 for the empty mark 0xFFFF). Entries are checked, never
 * copied. 0; -1 when no store is open, a pointer is NULL or a capacity is
 * too small: *rowCount and *memberTotal then still say what the whole table
 * needs, so a caller can ask again with room enough. */
ZENTORIX_API int16_t TL_readGroupTable(GroupTableRow* rows, uint16_t rowCapacity, uint16_t* rowCount,
                                       uint16_t* memberIds, int16_t* memberResults, uint32_t memberCapacity,
                                       uint32_t* memberTotal);

/* Tags and favourites */
ZENTORIX_API int16_t TL_openTag(uint8_t tag);
ZENTORIX_API int16_t TL_readTagWeightCount(uint8_t tag, uint16_t* count);
ZENTORIX_API int16_t TL_readTagData(EntrySummary* summary, uint8_t tag);
ZENTORIX_API int16_t TL_closeTag(void);
ZENTORIX_API int16_t TL_readOkonomi(uint16_t number, char* names);
ZENTORIX_API int16_t TL_writeOkonomi(uint16_t number, const char* names);

/* Enumeration and the sequential reader of a second file */
ZENTORIX_API int16_t TL_beginSRCH(uint16_t* total);
ZENTORIX_API int16_t TL_readSrchData(EntrySummary* summary);
ZENTORIX_API int16_t TL_endSRCH(void);
ZENTORIX_API int16_t TL_seqOpen(const char* path, uint16_t* individuals, uint16_t* groups);
ZENTORIX_API int16_t TL_seqReadKjn(uint32_t unused, uint16_t n, KojinRecord* record, uint16_t* slot);
ZENTORIX_API int16_t TL_seqReadGrp(uint32_t unused, uint16_t n, GroupRecord* record, uint16_t* members,
                                   GroupStamp* stamp /* may be NULL */);
ZENTORIX_API int16_t TL_seqClose(uint32_t unused);

/* Sorted CSV writing and settings hand-off */
ZENTORIX_API int16_t TL_CSVSortWrite(const char* path, const uint16_t* individualOrder /* 9999 ids */,
                                     const uint16_t* groupOrder /* 5000 ids */, const char* headerText);
ZENTORIX_API void TL_IniInfoSetDispInfo(const void* info /* 42 bytes */);
ZENTORIX_API uint16_t TL_IniInfoSetPrintInfo(uint16_t value);
ZENTORIX_API uint16_t* TL_IniInfoGetPrintInfo(uint16_t* value);
ZENTORIX_API uint16_t TL_IniInfoSetFaxTypReadInfo(uint16_t value);
ZENTORIX_API uint16_t TL_IniInfoSetReadInfoNum(uint16_t value);
ZENTORIX_API uint16_t TL_IniInfoSetReadInfo(uint16_t index, const void* info /* 78 bytes */);

#ifdef __cplusplus
}
#endif

#endif
