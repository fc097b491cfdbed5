#pragma once

// In a child process (InChild): a connection of its own to the book the test holds open, as the
// program opens it. The test's connection is left as it is and never closed from the child:
// closing it there would end the test's own session on the server. False when the book did not open.
bool OpenTheBookInChild();
