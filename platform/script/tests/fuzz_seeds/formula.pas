{#replace_all_return#}
var qty, price: Double; v: Variant;
begin
  v := Null;
  if VarIsNull(v) then v := '12.5';
  qty := v; price := 3;
  case Round(qty) of 1..10: result := 1; else result := Format('%.2f', [qty * price]) end;
  try result := result + 1 except on E: Exception do result := -1 end;
end.
