# Address and undefined-behaviour sanitizers for the package's own code.
CXX17FLAGS = -g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer
LDFLAGS = -fsanitize=address,undefined
