/* The engine's number configuration for Lua, appended to the end of Lua's own luaconf.h by the
** build (cmake/Lua.cmake), so every definition here overrides the stock one.
**
** Game scripts run with single-precision numbers: values are floats, arguments of the formatting
** functions are widened to double, numbers print as "%.14g" of the value widened to double (so 0.1
** prints as 0.10000000149012), and texts are read with strtof. The integer tricks that assume
** double numbers are switched off, and number-to-integer conversions saturate instead of
** invoking undefined behaviour on NaN or out-of-range values. */

#include "core/math/SaturatingConvert.h"

#undef LUA_NUMBER_DOUBLE
#undef LUA_IEEE754TRICK
#undef LUA_IEEELL
#undef LUA_NANTRICK
#undef LUA_MSASMTRICK
#undef LUA_IEEEENDIAN
#define LUA_NUMBER_FLOAT

#undef LUA_NUMBER
#define LUA_NUMBER float

#undef LUAI_UACNUMBER
#define LUAI_UACNUMBER double

#undef LUA_NUMBER_SCAN
#define LUA_NUMBER_SCAN "%f"

#undef LUA_NUMBER_FMT
#define LUA_NUMBER_FMT "%.14g"

#undef lua_number2str
#define lua_number2str(s, n) sprintf((s), LUA_NUMBER_FMT, (double)(n))

#undef lua_str2number
#define lua_str2number(s, p) strtof((s), (p))

#undef LUA_IDSIZE
#define LUA_IDSIZE 120

#define lua_number2int(i, n) ((i) = (int)SaturatingFloatToInt32((double)(n)))
#define lua_number2integer(i, n) ((i) = (lua_Integer)SaturatingFloatToInt64((double)(n)))

/* Lua's own modulo rule for unsigned conversions (the bit library depends on it), computed in
** double: compiled as C++, the stock macro would pick the float overloads of floor and lose the
** low bits of values near 2^32. NaN and infinities give 0. */
#include <math.h>
static inline unsigned int EngineLuaNumberToUnsigned(double n)
{
    double m = n - floor(n / 4294967296.0) * 4294967296.0;
    return (m >= 0.0 && m < 4294967296.0) ? (unsigned int)m : 0u;
}
#define lua_number2unsigned(i, n) ((i) = (lua_Unsigned)EngineLuaNumberToUnsigned((double)(n)))

/* Modulo and power in double, as a C compiler would evaluate the stock macros, then narrowed. */
#undef luai_nummod
#define luai_nummod(L, a, b) ((lua_Number)((double)(a)-floor((double)(a) / (double)(b)) * (double)(b)))
#undef luai_numpow
#define luai_numpow(L, a, b) ((lua_Number)pow((double)(a), (double)(b)))

/* Errors unwind as C++ exceptions, so the destructors of every C++ frame between the error and the
** protected call that catches it run. A yield instead leaves by a long jump straight to the resume
** that started the coroutine: a yield only ever crosses Lua's own frames and the one C function
** that yields (calls that may not yield raise an error instead), and a script function yields only
** when it holds no object with a destructor (the script host's ScriptYield.h says how). This keeps
** a resume and yield pair as cheap as in Lua built as C, where a thrown yield costs microseconds. */
#if defined(__cplusplus)
#include <setjmp.h>
#define luai_jmpbuf jmp_buf
#define LUAI_THROW(L, c)              \
    do                                \
    {                                 \
        if ((c)->status == LUA_YIELD) \
            _longjmp((c)->b, 1);      \
        throw(c);                     \
    } while (0)
#define LUAI_TRY(L, c, a)         \
    if (_setjmp((c)->b) == 0)     \
    {                             \
        try                       \
        {                         \
            a                     \
        }                         \
        catch (...)               \
        {                         \
            if ((c)->status == 0) \
                (c)->status = -1; \
        }                         \
    }
#endif
