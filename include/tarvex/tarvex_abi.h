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

/* The host keeps an instance's address in a pointer-sized slot of its own. */
typedef void *InstanceSlot;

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

/* Each service's bit in a mask of services: TARVEX_SERVICE_BIT(Alloc). */
#define TARVEX_SERVICE_ORDINAL(Name, ...) HostServiceOrdinal##Name,
enum HostServiceOrdinal {
  TARVEX_HOST_SERVICES(TARVEX_SERVICE_ORDINAL, TARVEX_SERVICE_ORDINAL) HostServicesUsed
};
#undef TARVEX_SERVICE_ORDINAL
TARVEX_STATIC_ASSERT(HostServicesUsed <= 32, "a mask of services fits 32 bits");
#define TARVEX_SERVICE_BIT(Name) (1u << HostServiceOrdinal##Name)

/* ---- Callback record: owned by the host, six entries installed by DLLInit ------------ */

/* Every callback, one entry each with its contract above it: ITEM(Name, index, Result,
 * (parameters), services). Its entry is CallbackOn<Name>, its function type Camera<Name>Fn, its
 * name "on<Name>"; `services` is the mask of the host services it may call, and it calls no
 * other. The host calls a callback only after DLLInit installed it. The current instance is the
 * one the last create allocated; a destroy that frees an instance leaves none. */
/* clang-format off */
#define TARVEX_CALLBACKS(ITEM)                                                                     \
  /* The host ends the instance held in *slot. If the slot holds one, the plug-in frees it         \
   * through HostFree, clears the slot and leaves no current instance; an empty slot it leaves     \
   * as it is and calls nothing. It never writes to an instance it freed. */                       \
  ITEM(Destroy, 2, void, (InstanceSlot *slot), TARVEX_SERVICE_BIT(Free))                           \
  /* The host asks for an instance of the camera type (classCode, idCode). For "came"/"move"       \
   * the plug-in writes the slot HostInstanceSlot gives to *slotOut and, unless it is null,        \
   * stores in it a fresh instance from HostAlloc (not placed, no command), which becomes the      \
   * current one; a failed allocation leaves the slot null. Other codes: no call, no write. */     \
  ITEM(Create, 4, void, (uint32_t classCode, uint32_t idCode, InstanceSlot **slotOut),             \
       TARVEX_SERVICE_BIT(InstanceSlot) | TARVEX_SERVICE_BIT(Alloc))                               \
  /* Once per frame; target, startAngles (two doubles) and out are valid for the call. An empty    \
   * slot: no write, no call. Otherwise it places the camera afresh (startAngles, distance 1000)   \
   * when a placement is due or the instance was never placed, else carries out the pending        \
   * command; writes the position to *out, 10 above target->z; measures it, shows the status text  \
   * (valid until the next update) and sets the angles. It allocates nothing. */                   \
  ITEM(Update, 24, void,                                                                           \
       (InstanceSlot *slot, const Vec3 *target, const double *startAngles, Vec3 *out),             \
       TARVEX_SERVICE_BIT(PolarToPoint) | TARVEX_SERVICE_BIT(PointToPolar) |                       \
           TARVEX_SERVICE_BIT(ShowText) | TARVEX_SERVICE_BIT(SetAngles))                           \
  /* Any time after DLLInit; answers 0, writes nothing and calls nothing. */                       \
  ITEM(Query, 25, int32_t, (void), 0)                                                              \
  /* The host asks for the label in its buffer of `length` bytes; `ignored` is never read. When    \
   * the buffer did not already hold "Move View" with its NUL and HostResetBlocked answers 0       \
   * (placements not held back), a fresh placement is due on the next update. Writes the label     \
   * zero-filled to `length`, or cut to length - 1 characters and a NUL, never past `length`;      \
   * nothing when length <= 0. Answers buffer. */                                                  \
  ITEM(Name, 26, char *, (void *ignored, char *buffer, int32_t length),                            \
       TARVEX_SERVICE_BIT(ResetBlocked))                                                           \
  /* A key press. It needs a current instance (else it answers 0 and calls nothing) and the        \
   * host's word that the active camera is this one (HostActiveCamera answers "move"; else 0).     \
   * Up (which reads HostClock), Left, Right, End and Down become the current instance's pending   \
   * command, carried out by the next update, and answer 1; any other code answers 0 and makes     \
   * Up step forward again. */                                                                     \
  ITEM(Key, 50, int32_t, (uint32_t code),                                                          \
       TARVEX_SERVICE_BIT(ActiveCamera) | TARVEX_SERVICE_BIT(Clock))
/* clang-format on */

#define TARVEX_CALLBACK_INDEX(Name, index, ...) CallbackOn##Name = index,
enum PluginCallbackIndex {
  TARVEX_CALLBACKS(TARVEX_CALLBACK_INDEX)
  /* the record reaches at least this far; the host may hand more */
  PluginCallbackCount = 51
};
#undef TARVEX_CALLBACK_INDEX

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

#define TARVEX_CALLBACK_TYPE(Name, index, Result, parameters, services)                            \
  typedef Result(TARVEX_CDECL *Camera##Name##Fn) parameters;
TARVEX_CALLBACKS(TARVEX_CALLBACK_TYPE)
#undef TARVEX_CALLBACK_TYPE

/* The callback Name of a record, typed: TARVEX_CALLBACK(callbacks, Key)(KeyUp). */
#define TARVEX_CALLBACK(record, Name) ((Camera##Name##Fn)(record).entries[CallbackOn##Name])

/* "onCreate" for CallbackOnCreate and so on; NULL for an entry that holds no callback. */
static inline const char *TarvexCallbackName(int32_t index) {
  switch (index) {
#define TARVEX_CALLBACK_NAME(Name, index, ...)                                                     \
  case index:                                                                                      \
    return "on" #Name;
    TARVEX_CALLBACKS(TARVEX_CALLBACK_NAME)
#undef TARVEX_CALLBACK_NAME
  default:
    return NULL;
  }
}

/* The mask of host services the callback at `index` may call; 0 for any other entry. */
static inline uint32_t TarvexCallbackServices(int32_t index) {
  switch (index) {
#define TARVEX_CALLBACK_SERVICES(Name, index, Result, parameters, services)                        \
  case index:                                                                                      \
    return services;
    TARVEX_CALLBACKS(TARVEX_CALLBACK_SERVICES)
#undef TARVEX_CALLBACK_SERVICES
  default:
    return 0;
  }
}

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

/* Before DLLInitPrivate the host may call only DLLGetSDKVersion, DLLGetReferenceNumber and
 * DLLKill, which call no host service at any time. */

/* Answers the host interface version, 200, at any time. */
typedef int32_t(TARVEX_CDECL *DLLGetSDKVersionFn)(void);
/* The host hands over its table of HostServiceCount entries and a reference number, before any
 * call that needs a service. The plug-in copies the whole table, reading nothing past its end,
 * keeps the number and answers it; it never calls through the host's table, which the host may
 * change or free afterwards. A later call replaces both. Calls no service. */
typedef int32_t(TARVEX_CDECL *DLLInitPrivateFn)(const HostServices *table, int32_t reference);
/* The reference number of the last DLLInitPrivate, 0 before the first. */
typedef int32_t(TARVEX_CDECL *DLLGetReferenceNumberFn)(void);
/* After DLLInitPrivate, with the host's records. Writes each text of *info with its NUL, leaving
 * the bytes behind it as they were, and number 100; installs six distinct callbacks in
 * *callbacks, leaving every other entry as it was; calls HostRegisterCamera(hostHandle, "came",
 * "move") once, its only service call, and answers 1 whatever that answers. Again, the same. */
typedef int32_t(TARVEX_CDECL *DLLInitFn)(PluginCallbacks *callbacks, PluginInfo *info,
                                         uint32_t hostHandle);
/* At unload, or at any time before; does nothing. */
typedef void(TARVEX_CDECL *DLLKillFn)(void);

TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetSDKVersion(void);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLInitPrivate(const HostServices *table,
                                                                  int32_t reference);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLGetReferenceNumber(void);
TARVEX_EXTERN_C TARVEX_EXPORT int32_t TARVEX_CDECL DLLInit(PluginCallbacks *callbacks,
                                                           PluginInfo *info, uint32_t hostHandle);
TARVEX_EXTERN_C TARVEX_EXPORT void TARVEX_CDECL DLLKill(void);

#endif /* TARVEX_ABI_H */
