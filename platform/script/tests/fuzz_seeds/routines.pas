const K = 3; T = 'ab' + #13#10;
type TA = array[1..K] of string;
var a: TA; d: array of Variant; i: Integer;
function F(x: Integer; var y: string; const z: string = 'q'): Int64; forward;
function F(x: Integer; var y: string; const z: string = 'q'): Int64;
begin y := y + z; if x > 0 then Result := F(x - 1, y) * 2 else Result := 1 end;
begin SetLength(d, 2); for i := 1 to K do begin a[i] := T; F(i, a[i]) end; (* done *) end.
