use work.cq.all;

package body cp is
  function f (x : small) return small is
  begin
    return x + k;
  end f;
end cp;
