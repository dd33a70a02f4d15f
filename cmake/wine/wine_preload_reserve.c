/* Stands in for Wine's preloader when Wine's 32-bit loader runs under qemu-i386: preloaded into
 * the loader, it reserves the address ranges Windows programs expect before anything else can
 * take them, and hands them to Wine through wine_main_preload_info. Built without libc headers,
 * since no i386 development files are installed. */
typedef unsigned long size_t;

struct preload_area {
  void *address;
  size_t size;
};

void *mmap(void *address, size_t size, int protection, int flags, int fd, long offset);
int munmap(void *address, size_t size);
void *dlsym(void *handle, const char *name);
int unsetenv(const char *name);

enum { ProtNone = 0, MapPrivate = 0x02, MapAnonymous = 0x20, MapNoReserve = 0x4000 };
enum { AreaCapacity = 64, Granularity = 0x10000 };

static struct preload_area areas[AreaCapacity + 1]; /* ends with an empty entry */
static int areaCount;

/* Reserves what is still free of [start, end), halving around whatever is already mapped. */
static void reserve(unsigned long start, unsigned long end) {
  const size_t size = end - start;
  if (end <= start || areaCount == AreaCapacity) {
    return;
  }
  void *mapped =
      mmap((void *)start, size, ProtNone, MapPrivate | MapAnonymous | MapNoReserve, -1, 0);
  if (mapped == (void *)start) {
    areas[areaCount].address = mapped;
    areas[areaCount].size = size;
    ++areaCount;
    return;
  }
  if (mapped != (void *)-1) {
    munmap(mapped, size);
  }
  const unsigned long half = (size / 2) & ~(unsigned long)(Granularity - 1);
  if (half != 0) {
    reserve(start, start + half);
    reserve(start + half, end);
  }
}

__attribute__((constructor)) static void reserveWineAreas(void) {
  struct preload_area **preloadInfo = dlsym((void *)0, "wine_main_preload_info");
  unsetenv("LD_PRELOAD"); /* the programs Wine starts are not all i386 */
  if (preloadInfo == 0) {
    return;
  }
  reserve(0x00010000, 0x00110000); /* DOS area */
  reserve(0x00110000, 0x68000000); /* executables and their DLLs */
  reserve(0x7f000000, 0x82000000); /* shared user data and top-down allocations */
  *preloadInfo = areas;
}
