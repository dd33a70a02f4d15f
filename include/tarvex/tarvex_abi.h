/* Tarvex host boundary: every record, entry index, code and function type that crosses
 * between the host and the plug-in, and the five exports. Plain C so that hosts built by any
 * compiler can use it. On the 32-bit Windows host every entry is 4 bytes and every call is cdecl.
 *
 * Threads: the host makes every call, into either side, from one thread. No call re-enters the
 * plug-in: host services never call back into it. */
#ifndef TARVEX_ABI_H
#define TARVEX_ABI_H

#include <stddef.h>
#include <stdint.h>

#if (defined(_WIN32) && defined(__i386__)) || defined(_M_IX86)
#define TARVEX_CDECL __cdecl
#else
#define TARVEX_CDECL
#endif

#if defined(_WIN32)
#define TARVEX_EXPORT __declspec(dllexport)
#else
#define TARVEX_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define TARVEX_EXTERN_C extern "C"
#define TARVEX_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define TARVEX_EXTERN_C
#define TARVEX_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#define TARVEX_ASSERT_OFFSET(type, field, offset)                                                  \
  TARVEX_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")

/* A pointer-sized entry holding the address of a function of the other side. Entries are
 * cast to the function types below; a zero entry means the function is absent. */
typedef void(TARVEX_CDECL *TarvexEntry)(void);

/* ---- Shared value types ------------------------------------------------------------- */

typedef struct Vec3 {
  double x;
  double y;
  double z;
} Vec3;
TARVEX_STATIC_ASSERT(sizeof(Vec3) == 24, "Vec3 is three doubles");

/* Two angles in radians and a distance; the host's geometry gives the angles their meaning. */
typedef struct Polar3 {
  double angle1;
  double angle2;
  double distance;
} Polar3;
TARVEX_STATIC_ASSERT(sizeof(Polar3) == 24, "Polar3 is three doubles");

typedef int32_t CameraCommand;
enum {
  CmdBack = -1,
  CmdNone = 0,
  CmdForward = 1,
  CmdResetDistance = 2,
  CmdSwingRight = 3,
  CmdSwingLeft = 4
};

/* Four-character codes, first character in the most significant byte. */
enum { CameraClassCode = 0x63616D65 /* "came" */, CameraIdCode = 0x6D6F7665 /* "move" */ };

enum { TarvexSdkVersion = 200 };

/* Key codes the host passes to the key callback (PC scan-code set 1). The plug-in takes the
 * first five; every other code, Home to Delete among them, it refuses. */
enum TarvexKeyCode {
  KeyUp = 72,
  KeyLeft = 75,
  KeyRight = 77,
  KeyEnd = 79,
  KeyDown = 80,
  KeyHome = 71,
  KeyPageUp = 73,
  KeyPageDown = 81,
  KeyInsert = 82,
  KeyDelete = 83
};

/* ---- Description record: owned by the host, filled by DLLInit ----------------------- */

enum { PluginInfoTextSize = 128 };

typedef struct PluginInfo {
  char name[PluginInfoTextSize];
  char remark[PluginInfoTextSize];
  char author[PluginInfoTextSize];
  char version[PluginInfoTextSize];
  char contact[PluginInfoTextSize];
  int32_t number;
} PluginInfo;
TARVEX_STATIC_ASSERT(sizeof(PluginInfo) == 644, "PluginInfo layout is fixed by the host");
TARVEX_ASSERT_OFFSET(PluginInfo, name, 0);
TARVEX_ASSERT_OFFSET(PluginInfo, remark, 128);
TARVEX_ASSERT_OFFSET(PluginInfo, author, 256);
TARVEX_ASSERT_OFFSET(PluginInfo, version, 384);
TARVEX_ASSERT_OFFSET(PluginInfo, contact, 512);
TARVEX_ASSERT_OFFSET(PluginInfo, number, 640);

/* ---- Callback record: owned by the host, six entries installed by DLLInit ------------ */

enum PluginCallbackIndex {
  CallbackOnDestroy = 2,
  CallbackOnCreate = 4,
  CallbackOnUpdate = 24,
  CallbackOnQuery = 25,
  CallbackOnName = 26,
  CallbackOnKey = 50,
  PluginCallbackCount = 51 /* the record reaches at least this far; the host may hand more */
};

typedef struct PluginCallbacks {
  TarvexEntry entries[PluginCallbackCount];
} PluginCallbacks;
TARVEX_STATIC_ASSERT(sizeof(PluginCallbacks) == PluginCallbackCount * sizeof(void *),
                     "PluginCallbacks is a table of pointer-sized entries");
#if defined(__i386__) || defined(_M_IX86)
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnDestroy], 0x08);
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnCreate], 0x10);
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnUpdate], 0x60);
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnQuery], 0x64);
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnName], 0x68);
TARVEX_ASSERT_OFFSET(PluginCallbacks, entries[CallbackOnKey], 0xC8);
#endif

/* The host keeps an instance's address in a pointer-sized slot of its own. */
typedef void *InstanceSlot;

/* Host asks for a new instance of the camera type (class, id); the plug-in writes the address
 * of the instance's slot to *slotOut. Codes other than "came"/"move" are ignored. */
typedef void(TARVEX_CDECL *CameraCreateFn)(uint32_t classCode, uint32_t idCode,
                                           InstanceSlot **slotOut);
/* Host ends the instance held in *slot; the plug-in frees it and clears the slot. */
typedef void(TARVEX_CDECL *CameraDestroyFn)(InstanceSlot *slot);
/* Once per frame. target and out are host-owned and valid for the call; startAngles holds two
 * doubles used when the camera is placed afresh. The plug-in writes the position to *out. */
typedef void(TARVEX_CDECL *CameraUpdateFn)(InstanceSlot *slot, const Vec3 *target,
                                           const double *startAngles, Vec3 *out);
/* Always answers 0. */
typedef int32_t(TARVEX_CDECL *CameraQueryFn)(void);
/* Writes the label into the host's buffer of `length` bytes and returns `buffer`. */
typedef char *(TARVEX_CDECL *CameraNameFn)(void *ignored, char *buffer, int32_t length);
/* A key press; answers 1 when the key became a camera command, 0 otherwise. */
typedef int32_t(TARVEX_CDECL *CameraKeyFn)(uint32_t code);

/* ---- Host service table: owned by the host, copied whole by DLLInitPrivate ----------- */

/* Every host service the plug-in uses, one line each: VALUE(Name, index, Result, (parameters),
 * (arguments)) for a service with an answer, VOID(Name, index, void, (parameters), (arguments))
 * for one without. Its entry is HostEntry<Name>, its function type Host<Name>Fn. */
#define TARVEX_HOST_SERVICES(VALUE, VOID)                                                          \
  /* The address of a pointer-sized slot owned by the host, for the given reference number. */     \
  VALUE(InstanceSlot, 0, InstanceSlot *, (int32_t referenceNumber), (referenceNumber))             \
  /* Registers a camera type; the plug-in ignores the answer. */                                   \
  VALUE(RegisterCamera, 5, int32_t, (uint32_t hostHandle, uint32_t classCode, uint32_t idCode),    \
        (hostHandle, classCode, idCode))                                                           \
  /* The point at offset->distance from *base in the direction of the offset's two angles. */      \
  VALUE(PolarToPoint, 215, Vec3, (const Vec3 *base, const Polar3 *offset), (base, offset))         \
  /* The angles of the direction from *point toward *target, and their distance. */                \
  VALUE(PointToPolar, 216, Polar3, (const Vec3 *point, const Vec3 *target), (point, target))       \
  /* The identifier code of the camera the host shows now. */                                      \
  VALUE(ActiveCamera, 218, uint32_t, (void), ())                                                   \
  /* View angles for the frame; the plug-in always passes 0 as the third argument. */              \
  VOID(SetAngles, 227, void, (float angle1, float angle2, int32_t mode), (angle1, angle2, mode))   \
  /* Shows a NUL-terminated status text; the plug-in keeps it valid until its next update. */      \
  VOID(ShowText, 229, void, (const char *text, int32_t mode), (text, mode))                        \
  VALUE(Alloc, 249, void *, (uint32_t size), (size))                                               \
  VOID(Free, 250, void, (void *block), (block))                                                    \
  /* A time value that grows with time and wraps modulo 2^32; the unit is the host's. */           \
  VALUE(Clock, 311, uint32_t, (void), ())                                                          \
  /* 0 allows a fresh placement of the camera. */                                                  \
  VALUE(ResetBlocked, 320, int32_t, (void), ())

#define TARVEX_SERVICE_INDEX(Name, index, ...) HostEntry##Name = index,
enum HostServiceIndex {
  TARVEX_HOST_SERVICES(TARVEX_SERVICE_INDEX, TARVEX_SERVICE_INDEX) HostServiceCount = 537
};
#undef TARVEX_SERVICE_INDEX

typedef struct HostServices {
  TarvexEntry entries[HostServiceCount];
} HostServices;
TARVEX_STATIC_ASSERT(sizeof(HostServices) == HostServiceCount * sizeof(void *),
                     "HostServices is a table of pointer-sized entries");
#if defined(__i386__) || defined(_M_IX86)
TARVEX_STATIC_ASSERT(sizeof(HostServices) == 2148, "537 four-byte entries on the 32-bit host");
#endif

#define TARVEX_SERVICE_TYPE(Name, index, Result, parameters, arguments)                            \
  typedef Result(TARVEX_CDECL *Host##Name##Fn) parameters;
TARVEX_HOST_SERVICES(TARVEX_SERVICE_TYPE, TARVEX_SERVICE_TYPE)
#undef TARVEX_SERVICE_TYPE

/* ---- Camera instance: allocated through HostAlloc, address kept in the host's slot --- */

typedef struct CameraInstance {
  float height; /* above the target's z */
  int32_t reserved;
  double x;
  double y;
  CameraCommand command; /* pending until the next update */
  int32_t placed;        /* non-zero once an update has placed this instance */
} CameraInstance;
TARVEX_STATIC_ASSERT(sizeof(CameraInstance) == 32, "CameraInstance has no hidden padding");
TARVEX_ASSERT_OFFSET(CameraInstance, height, 0);
TARVEX_ASSERT_OFFSET(CameraInstance, reserved, 4);
TARVEX_ASSERT_OFFSET(CameraInstance, x, 8);
TARVEX_ASSERT_OFFSET(CameraInstance, y, 16);
TARVEX_ASSERT_OFFSET(CameraInstance, command, 24);
TARVEX_ASSERT_OFFSET(CameraInstance, placed, 28);

/* ---- Exported entry points, found by these unmangled names --------------------------- */

/* The host interface version, 200; callable at any time. */
typedef int32_t(TARVEX_CDECL *DLLGetSDKVersionFn)(void);
/* Copies the whole table and keeps the reference number, which it returns. Must precede
 * every other call except DLLGetSDKVersion, DLLGetReferenceNumber and DLLKill. */
typedef int32_t(TARVEX_CDECL *DLLInitPrivateFn)(const HostServices *table, int32_t reference);
/* The reference number of the last DLLInitPrivate, 0 before the first. */
typedef int32_t(TARVEX_CDECL *DLLGetReferenceNumberFn)(void);
/* Fills the host's description and callback records and registers the camera type under
 * hostHandle; answers 1. */
typedef int32_t(TARVEX_CDECL *DLLInitFn)(PluginCallbacks *callbacks, PluginInfo *info,
                                         uint32_t hostHandle);
/* At unload; does nothing. */
typedef void(TARVEX_CDECL *DLLKillFn)(void);

TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table,
                                                                  int32_t reference);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetReferenceNumber(void);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks,
                                                           PluginInfo *info, uint32_t hostHandle);
TARVEX_EXTERN_C TARVEX_EXPORT void TARVEX_CDECL DLLKill(void);

#endif /* TARVEX_ABI_H */
