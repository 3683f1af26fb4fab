function S = accurate_schur (p)
  % The Schur complement that the mode-0 or mode-1 problem p defines (p as
  % draw_mode0 and draw_mode1 make it; mode 1 when p has n3), computed from
  % its nodes and generators in double-double arithmetic (each value an
  % unevaluated sum hi + lo of two doubles, about 32 significant digits)
  % and rounded to double: a reference against which the errors of the
  % double-precision routes can be measured.  Its own error is about 1e-32
  % times the condition of the leading block, far below theirs.
  %
  % Mode 1: C22 + C21*C12.  Mode 0: the working matrix is, by blocks,
  %   [I A 0; P Q R; 0 U V]   (Q with zero diagonal, U unit upper triangular)
  % and the Schur complement of its leading block is V - U*(K \ R) with
  % K = Q - P*A, the Schur complement of the I block; K \ R comes from
  % Gaussian elimination with partial pivoting.  Every entry from the
  % generators is formed in double-double too: exact products and node
  % differences, then one division.
  if (isfield (p, 'n3'))
    n1 = p.n1; lead = 1:n1; k = n1+1:n1+p.n2; l = n1+1:n1+p.n3;
    S = entries (p, k, l);
    C21 = entries (p, k, lead);
    C12 = entries (p, lead, l);
    for t = 1:n1
      S = cadd (S, cmul (cpart (C21, ':', t), cpart (C12, t, ':')));
    end
  else
    n1 = p.n1; n2 = p.n2;
    top = 1:n1; mid = n1+(1:n2); bot = n1+n2+(1:n2);
    left = 1:n1; cen = n1+(1:n2); right = n1+n2+(1:n1);
    A = entries (p, top, cen);
    P = entries (p, mid, left);
    Q = entries (p, mid, cen);
    Q = csetdiag (Q);                          % the zero diagonal is carried
    R = entries (p, mid, right);
    V = entries (p, bot, right);
    U = entries (p, bot, cen);
    U = cunitupper (U);
    K = Q;
    for t = 1:n1
      K = csub (K, cmul (cpart (P, ':', t), cpart (A, t, ':')));
    end
    X = csolve (K, R);
    S = V;
    for t = 1:n2
      S = csub (S, cmul (cpart (U, ':', t), cpart (X, t, ':')));
    end
  end
  S = complex (S.rh + S.rl, S.ih + S.il);
end

% --- complex double-double arrays: structs of the real parts (rh + rl) and
% the imaginary parts (ih + il), elementwise -------------------------------

function z = cpart (a, i, j)
  z = struct ('rh', a.rh(i, j), 'rl', a.rl(i, j), 'ih', a.ih(i, j), 'il', a.il(i, j));
end

function E = entries (p, rows, cols)
  % (G(i,:)*B(j,:)') / (x(i) - y(j)) for i in rows, j in cols, in
  % double-double: exact products, sums and node differences, then one
  % complex division.
  ef = kit ();
  r = columns (p.G);
  [sh, sl] = deal (zeros (numel (rows), numel (cols)));
  [th, tl] = deal (sh);
  for t = 1:r
    g = p.G(rows, t); b = p.B(cols, t).';
    % G*conj(B): re = gr*br + gi*bi, im = gi*br - gr*bi
    [ah, al] = ef.twoprod (real (g), real (b)); [ch, cl] = ef.twoprod (imag (g), imag (b));
    [ah, al] = ef.ddadd (ah, al, ch, cl);
    [sh, sl] = ef.ddadd (sh, sl, ah, al);
    [ah, al] = ef.twoprod (imag (g), real (b)); [ch, cl] = ef.twoprod (real (g), imag (b));
    [ah, al] = ef.ddadd (ah, al, -ch, -cl);
    [th, tl] = ef.ddadd (th, tl, ah, al);
  end
  [dr, drl] = ef.twosum (real (p.x(rows)) + zeros (1, numel (cols)), -real (p.y(cols)).');
  [di, dil] = ef.twosum (imag (p.x(rows)) + zeros (1, numel (cols)), -imag (p.y(cols)).');
  E = cdiv (struct ('rh', sh, 'rl', sl, 'ih', th, 'il', tl), struct ('rh', dr, 'rl', drl, 'ih', di, 'il', dil));
end

function a = csetdiag (a)
  n = min (size (a.rh));
  idx = sub2ind (size (a.rh), 1:n, 1:n);
  a.rh(idx) = 0; a.rl(idx) = 0; a.ih(idx) = 0; a.il(idx) = 0;
end

function a = cunitupper (a)
  % Zeros below the diagonal, ones on it (carried entries: the nodes of
  % the diagonal coincide), generator entries above it.
  drop = ! triu (true (size (a.rh)), 1);
  a.rh(drop) = 0; a.rl(drop) = 0; a.ih(drop) = 0; a.il(drop) = 0;
  a.rh += eye (size (a.rh));
end

function X = csolve (K, R)
  % K \ R by Gaussian elimination with partial pivoting, in double-double.
  n = rows (K.rh);
  W = struct ('rh', [K.rh R.rh], 'rl', [K.rl R.rl], 'ih', [K.ih R.ih], 'il', [K.il R.il]);
  for k = 1:n
    [~, f] = max (abs (W.rh(k:n, k)) + abs (W.ih(k:n, k)));
    f = f + k - 1;
    if (f != k)
      for nm = {'rh', 'rl', 'ih', 'il'}
        W.(nm{1})([k f], :) = W.(nm{1})([f k], :);
      end
    end
    if (k < n)
      l = cdiv (cpart (W, k+1:n, k), cpart (W, k, k));
      W = cupdate (W, k+1:n, k+1:columns (W.rh), l, cpart (W, k, k+1:columns (W.rh)));
    end
  end
  X = cpart (W, 1:n, n+1:columns (W.rh));
  for k = n:-1:1
    xk = cdiv (cpart (X, k, ':'), cpart (W, k, k));
    for nm = {'rh', 'rl', 'ih', 'il'}
      X.(nm{1})(k, :) = xk.(nm{1});
    end
    if (k > 1)
      X = cupdate (X, 1:k-1, 1:columns (X.rh), cpart (W, 1:k-1, k), xk);
    end
  end
end

function W = cupdate (W, i, j, l, u)
  % W(i,j) -= l*u, l a column, u a row.
  s = csub (cpart (W, i, j), cmul (l, u));
  for nm = {'rh', 'rl', 'ih', 'il'}
    W.(nm{1})(i, j) = s.(nm{1});
  end
end

function c = cadd (a, b)
  ef = kit ();
  [c.rh, c.rl] = ef.ddadd (a.rh, a.rl, b.rh, b.rl);
  [c.ih, c.il] = ef.ddadd (a.ih, a.il, b.ih, b.il);
end

function c = csub (a, b)
  ef = kit ();
  [c.rh, c.rl] = ef.ddadd (a.rh, a.rl, -b.rh, -b.rl);
  [c.ih, c.il] = ef.ddadd (a.ih, a.il, -b.ih, -b.il);
end

function c = cmul (a, b)
  ef = kit ();
  [p1, q1] = ddmul (a.rh, a.rl, b.rh, b.rl); [p2, q2] = ddmul (a.ih, a.il, b.ih, b.il);
  [c.rh, c.rl] = ef.ddadd (p1, q1, -p2, -q2);
  [p1, q1] = ddmul (a.rh, a.rl, b.ih, b.il); [p2, q2] = ddmul (a.ih, a.il, b.rh, b.rl);
  [c.ih, c.il] = ef.ddadd (p1, q1, p2, q2);
end

function c = cdiv (a, d)
  % a/d = a*conj(d)/|d|^2
  ef = kit ();
  [p1, q1] = ddmul (d.rh, d.rl, d.rh, d.rl); [p2, q2] = ddmul (d.ih, d.il, d.ih, d.il);
  [nh, nl] = ef.ddadd (p1, q1, p2, q2);
  e = cmul (a, struct ('rh', d.rh, 'rl', d.rl, 'ih', -d.ih, 'il', -d.il));
  [c.rh, c.rl] = dddiv (e.rh, e.rl, nh, nl);
  [c.ih, c.il] = dddiv (e.ih, e.il, nh, nl);
end

% --- real double-double: products and quotients over the error-free
% transformations of the solvers' private exact_residual -------------------

function ef = kit ()
  % Those transformations, fetched once.
  persistent handles
  if (isempty (handles))
    handles = feval (private_function ('exact_residual'));
  end
  ef = handles;
end

function [p, e] = ddmul (ah, al, bh, bl)
  ef = kit ();
  [p, e] = ef.twoprod (ah, bh);
  e = e + (ah .* bl + al .* bh);
  [p, e] = ef.quicktwosum (p, e);
end

function [q, e] = dddiv (ah, al, bh, bl)
  % a / b: a first quotient of the high parts, then two corrections, each
  % the remainder a - q*b (formed in double-double) over b.
  ef = kit ();
  q1 = ah ./ bh;
  [p, pe] = ddmul (q1, 0, bh, bl);
  [r, rl] = ef.ddadd (ah, al, -p, -pe);
  q2 = r ./ bh;
  [p, pe] = ddmul (q2, 0, bh, bl);
  [r, rl] = ef.ddadd (r, rl, -p, -pe);
  q3 = r ./ bh;
  [q, e] = ef.quicktwosum (q1, q2);
  [q, e] = ef.ddadd (q, e, q3, 0);
end
