/* Objects built for the Microsoft convention reference _fltused once they use floating point;
 * the Microsoft C runtime defines it, mingw-w64's does not. */
int _fltused = 0;
