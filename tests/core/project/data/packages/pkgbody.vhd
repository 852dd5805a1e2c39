-- The body of package p, in a file of its own.
package body p is
  function twice (x : integer) return integer is
  begin
    return 2 * x;
  end twice;
end p;
